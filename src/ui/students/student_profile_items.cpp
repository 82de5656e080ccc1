#include "student_profile_items.h"

#include "domain/formatters.h"
#include "ui/kit/action_menu.h"
#include "ui/kit/buttons.h"
#include "ui/kit/chip.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/progress_line.h"
#include "ui/kit/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace kalinor {

namespace {

constexpr int dateColumnWidth = 84;

// A named row with no side margins: what every item is built on.
QWidget *itemRow(const QString &name, QWidget *parent, QBoxLayout *&layout,
                 QBoxLayout::Direction direction, int spacing)
{
    auto *item = new QWidget(parent);
    item->setObjectName(name);
    layout = new QBoxLayout(direction, item);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(spacing);
    return item;
}

// A label in the date column on the left of an item; a lesson's time goes on a line of its own.
QLabel *dateLabel(const QString &text, QWidget *parent)
{
    QLabel *label = roleLabel(text, "strong", parent);
    label->setFixedWidth(dateColumnWidth);
    return label;
}

// A free text (a topic, a title) on one line, shortened with "…" when its room is too narrow.
// Rows do without word wrap: wrapped labels make the layout measure their text again and again,
// which took a third of the profile's opening.
ElidedLabel *oneLine(const QString &text, const char *role, QWidget *parent)
{
    auto *label = new ElidedLabel(text, parent);
    if (role)
        label->setProperty("role", QLatin1StringView(role));
    return label;
}

// A row with the date column on the left and, beside it, a column for the texts (`texts`);
// `row` takes what follows on the right.
QWidget *datedItem(const QString &name, const QString &date, QWidget *parent, QBoxLayout *&row,
                   QVBoxLayout *&texts)
{
    QWidget *item = itemRow(name, parent, row, QBoxLayout::LeftToRight, 12);
    row->addWidget(dateLabel(date, item), 0, Qt::AlignTop);
    texts = new QVBoxLayout;
    texts->setSpacing(2);
    row->addLayout(texts, 1);
    return item;
}

QString dateTimeText(const QDateTime &moment)
{
    return dateText(moment.date()) + QLatin1Char('\n') + lessonTime(moment);
}

} // namespace

QWidget *profileLessonItem(const Lesson &lesson, QWidget *parent)
{
    QBoxLayout *row = nullptr;
    QVBoxLayout *texts = nullptr;
    QWidget *item = datedItem(QStringLiteral("profile-lesson-") + lesson.id,
                              dateTimeText(lesson.startsAt), parent, row, texts);
    const QString topic = lesson.topic.trimmed();
    texts->addWidget(oneLine(topic.isEmpty() ? QStringLiteral("Без темы") : topic, nullptr, item));
    texts->addWidget(roleLabel(label(lesson.status) + QStringLiteral(" · ") + money(lesson.price),
                               "caption", item));
    return item;
}

QWidget *profilePaymentItem(const Payment &payment, QWidget *parent)
{
    QBoxLayout *row = nullptr;
    QVBoxLayout *texts = nullptr;
    QWidget *item = datedItem(QStringLiteral("profile-payment-") + payment.id,
                              dateText(payment.paidAt.date()), parent, row, texts);
    texts->addWidget(roleLabel(label(payment.purpose), nullptr, item));
    row->addWidget(roleLabel(money(payment.amount), "strong", item), 0, Qt::AlignTop);
    return item;
}

QWidget *profilePackageItem(const LessonPackage &package, QWidget *parent)
{
    QBoxLayout *column = nullptr;
    QWidget *item = itemRow(QStringLiteral("profile-package-") + package.id, parent, column,
                            QBoxLayout::TopToBottom, 6);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(oneLine(package.title, "strong", item), 1);
    const Chip::Tone tone =
        package.status == LessonPackageStatus::active ? Chip::Tone::success : Chip::Tone::muted;
    titleRow->addWidget(new Chip(label(package.status), tone, item), 0, Qt::AlignTop);
    column->addLayout(titleRow);

    auto *bar = new ProgressLine(item);
    bar->setValue(package.totalLessons > 0
                      ? double(package.usedLessons) / double(package.totalLessons)
                      : 0.0);
    bar->setColor(Theme::palette().primary);
    bar->setAccessibleName(package.title);
    column->addWidget(bar);

    auto *countRow = new QHBoxLayout;
    countRow->setSpacing(8);
    countRow->addWidget(roleLabel(QStringLiteral("Осталось %1 из %2")
                                      .arg(package.remainingLessons())
                                      .arg(package.totalLessons),
                                  nullptr, item),
                        1);
    countRow->addWidget(roleLabel(money(package.price), "strong", item));
    column->addLayout(countRow);
    column->addWidget(
        roleLabel(QStringLiteral("Действует до ") + dateText(package.validUntil), "caption", item));
    return item;
}

QWidget *profileHomeworkItem(const Homework &homework, QWidget *parent,
                             std::function<void(const QString &key)> chosen)
{
    QBoxLayout *row = nullptr;
    QVBoxLayout *texts = nullptr;
    QWidget *item = datedItem(QStringLiteral("profile-homework-") + homework.id,
                              dateText(homework.dueDate), parent, row, texts);
    // The text of an assignment is read in full.
    QLabel *text = roleLabel(homework.text, nullptr, item);
    text->setWordWrap(true);
    texts->addWidget(text);
    texts->addWidget(roleLabel(label(homework.status), "caption", item));

    QToolButton *menu =
        iconButton(QStringLiteral("more_vert"), QStringLiteral("Действия с заданием"), item);
    menu->setObjectName(QStringLiteral("profile-homework-menu-") + homework.id);
    // Every menu of the list has the same name: the description says whose it is.
    menu->setAccessibleDescription(QStringLiteral("Задание на ") + dateText(homework.dueDate)
                                   + QStringLiteral(": ") + homework.text);
    attachActionMenu(
        menu,
        [] {
            return QList<ActionMenuItem> {
                {QStringLiteral("edit"), QStringLiteral("Редактировать"), QStringLiteral("edit")},
                {QStringLiteral("done"), QStringLiteral("Выполнено"), QStringLiteral("task_alt")},
                {QStringLiteral("skipped"), QStringLiteral("Пропущено"),
                 QStringLiteral("do_not_disturb_on")},
                {QStringLiteral("assigned"), QStringLiteral("Вернуть в задано"),
                 QStringLiteral("undo")},
                {QStringLiteral("archive"), QStringLiteral("В архив"), QStringLiteral("archive")},
            };
        },
        std::move(chosen));
    row->addWidget(menu, 0, Qt::AlignTop);
    return item;
}

} // namespace kalinor
