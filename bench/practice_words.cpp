/*
 * Holds the fixed Russian word lists the generated practice is written with, and hands them out
 * through one shared PracticeWords of spans. Each list is a constexpr array of string_view
 * literals at namespace scope, so the spans, and any views copied from them, stay valid for the
 * whole run. Sizes are byte counts: a Cyrillic letter takes two bytes in UTF-8.
 */
#include "practice_words.h"

#include <array>

namespace kalinor::bench {

namespace {

using namespace std::string_view_literals;

// Forty surnames, all masculine. Class template argument deduction takes the type and the count
// from the list and cannot deduce an empty one, so no list here can be empty.
constexpr std::array surnames {
    "Иванов"sv,    "Смирнов"sv,  "Кузнецов"sv, "Попов"sv,      "Васильев"sv,   "Петров"sv,
    "Соколов"sv,   "Михайлов"sv, "Новиков"sv,  "Фёдоров"sv,    "Морозов"sv,    "Волков"sv,
    "Алексеев"sv,  "Лебедев"sv,  "Семёнов"sv,  "Егоров"sv,     "Павлов"sv,     "Козлов"sv,
    "Степанов"sv,  "Николаев"sv, "Орлов"sv,    "Макаров"sv,    "Никитин"sv,    "Захаров"sv,
    "Зайцев"sv,    "Соловьёв"sv, "Борисов"sv,  "Яковлев"sv,    "Григорьев"sv,  "Романов"sv,
    "Кузьмин"sv,   "Ильин"sv,    "Калинин"sv,  "Покровский"sv, "Вишневский"sv, "Никольский"sv,
    "Коваленко"sv, "Шевченко"sv, "Черных"sv,   "Белых"sv,
};

constexpr std::array maleFirstNames {
    "Александр"sv, "Максим"sv,   "Иван"sv,    "Артём"sv,  "Дмитрий"sv, "Никита"sv, "Михаил"sv,
    "Даниил"sv,    "Егор"sv,     "Андрей"sv,  "Кирилл"sv, "Илья"sv,    "Матвей"sv, "Тимофей"sv,
    "Роман"sv,     "Владимир"sv, "Ярослав"sv, "Фёдор"sv,  "Георгий"sv, "Лев"sv,
};

constexpr std::array femaleFirstNames {
    "Анастасия"sv, "Мария"sv,     "Анна"sv,    "Виктория"sv,   "Екатерина"sv,
    "Полина"sv,    "Елизавета"sv, "Дарья"sv,   "Александра"sv, "Софья"sv,
    "Варвара"sv,   "Ксения"sv,    "Алиса"sv,   "Вероника"sv,   "Ульяна"sv,
    "Арина"sv,     "Ольга"sv,     "Татьяна"sv, "Елена"sv,      "Наталья"sv,
};

// Twelve patronymics each; an index names the same father in the masculine and the feminine list.
constexpr std::array malePatronymics {
    "Александрович"sv, "Сергеевич"sv,  "Андреевич"sv,  "Дмитриевич"sv,
    "Игоревич"sv,      "Михайлович"sv, "Павлович"sv,   "Олегович"sv,
    "Викторович"sv,    "Николаевич"sv, "Алексеевич"sv, "Владимирович"sv,
};

constexpr std::array femalePatronymics {
    "Александровна"sv, "Сергеевна"sv,  "Андреевна"sv,  "Дмитриевна"sv,
    "Игоревна"sv,      "Михайловна"sv, "Павловна"sv,   "Олеговна"sv,
    "Викторовна"sv,    "Николаевна"sv, "Алексеевна"sv, "Владимировна"sv,
};

constexpr std::array subjects {
    "Математика"sv,   "Алгебра"sv,    "Геометрия"sv,       "Физика"sv,      "Химия"sv,
    "Русский язык"sv, "Литература"sv, "Английский язык"sv, "Информатика"sv, "Биология"sv,
};

// The en dash in the first entry is a multibyte character, not an ASCII hyphen.
constexpr std::array levels {"5–9 класс"sv, "ОГЭ"sv, "ЕГЭ"sv, "олимпиада"sv};

// Twenty-five single-lesson topics; their literals have static storage, so a string_view topic
// field can hold one without copying.
constexpr std::array lessonTopics {
    "Квадратные уравнения"sv,
    "Теорема Пифагора"sv,
    "Present Perfect"sv,
    "Законы Ньютона"sv,
    "Окислительно-восстановительные реакции"sv,
    "Причастный оборот"sv,
    "Разбор сочинения"sv,
    "Системы счисления"sv,
    "Логарифмы"sv,
    "Тригонометрические уравнения"sv,
    "Производная и её применение"sv,
    "Кинематика"sv,
    "Электростатика"sv,
    "Алканы и алкены"sv,
    "Пунктуация в сложном предложении"sv,
    "Irregular verbs"sv,
    "Conditionals"sv,
    "Пробный вариант ОГЭ"sv,
    "Пробный вариант ЕГЭ"sv,
    "Разбор домашнего задания"sv,
    "Задачи по генетике"sv,
    "Строение клетки"sv,
    "Алгоритмы на графах"sv,
    "Циклы и списки в Python"sv,
    "Анализ стихотворения"sv,
};

// Five topics for recurring series, kept apart from the single-lesson topics.
constexpr std::array seriesTopics {
    "Регулярные занятия"sv, "Подготовка к экзамену"sv, "Еженедельная практика"sv,
    "Повторение курса"sv,   "Летний интенсив"sv,
};

constexpr std::array homeworkTasks {
    "Решить задачи № 12–18 из сборника"sv,
    "Выучить слова по теме «Путешествия»"sv,
    "Написать сочинение-рассуждение"sv,
    "Повторить формулы приведения"sv,
    "Прорешать вариант 7 целиком"sv,
    "Конспект параграфа 14"sv,
    "Лабораторная: измерение ускорения"sv,
    "Задачи на проценты, лист 3"sv,
    "Прочитать главы 5–7 и ответить на вопросы"sv,
    "Написать программу сортировки"sv,
    "Упражнения 45–52 в рабочей тетради"sv,
    "Цепочка превращений, задания 1–6"sv,
};

constexpr std::array studentNotes {
    "Предпочитает занятия по вечерам"sv,
    "Готовится к поступлению в физмат"sv,
    "Напоминать о занятии за день"sv,
    "Оплата раз в месяц"sv,
    "Занимается онлайн"sv,
    "Слабая база, начинать с повторения"sv,
    "Летом занятия реже"sv,
    "Хочет 90+ баллов"sv,
};

// Nothing here pairs a comment with a category; the two lists have eight and six entries.
constexpr std::array expenseCategories {
    "Аренда кабинета"sv, "Учебные материалы"sv, "Интернет и связь"sv,     "Канцелярия"sv,
    "Реклама"sv,         "Транспорт"sv,         "Программы и подписки"sv, "Обучение"sv,
};

constexpr std::array expenseComments {
    "Сборники к экзамену"sv, "Подписка на видеосвязь"sv,      "Маркеры и бумага"sv,
    "Такси до ученика"sv,    "Курс повышения квалификации"sv, "Объявление на сайте"sv,
};

constexpr std::array reminderTitles {
    "Подготовить пробный вариант"sv,   "Напомнить об оплате"sv,
    "Отправить отчёт родителям"sv,     "Купить новый сборник"sv,
    "Составить расписание на месяц"sv, "Проверить домашние задания"sv,
    "Сформировать чеки за месяц"sv,    "Обновить цены на услуги"sv,
};

// These are relative phrases rather than dates, so they read the same from any viewing moment.
constexpr std::array reminderDueLabels {
    "сегодня"sv,         "завтра"sv,        "до пятницы"sv,    "на этой неделе"sv,
    "до конца месяца"sv, "в понедельник"sv, "после занятия"sv,
};

// Only the lengths are checked; the matching order is kept by hand, and a reordering would still
// compile.
static_assert(malePatronymics.size() == femalePatronymics.size());

} // namespace

const PracticeWords &practiceWords()
{
    // The fields are filled by position and all share one type, so this list must follow the order
    // of PracticeWords. A swap compiles and silently mixes two lists. The local static is built
    // once, on the first call, and that construction is thread-safe.
    static const PracticeWords words {
        surnames,        maleFirstNames,    femaleFirstNames,
        malePatronymics, femalePatronymics, subjects,
        levels,          lessonTopics,      seriesTopics,
        homeworkTasks,   studentNotes,      expenseCategories,
        expenseComments, reminderTitles,    reminderDueLabels,
    };
    return words;
}

} // namespace kalinor::bench
