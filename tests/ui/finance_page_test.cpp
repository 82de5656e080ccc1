/*
 * Exercises the finance page over a real controller and its database. It covers period presets and
 * a custom range, the summary figures and tax block, the payment filters, archiving, tax settings,
 * PDF reports built on a worker, accessible names, lazy listing and tab order, and checks the
 * background runner on its own. fillPractice() seeds two students, four payments and one expense,
 * marks one payment pending through SQL and reopens the controller so the page loads that state.
 * openPage() then builds the page over the controller, the fixed clock and a report runner. The
 * helpers read widgets by object name and return placeholders such as "<missing>", so a failed
 * lookup shows in the compared values.
 */
#include "file_dialogs.h"
#include "screen_fixture.h"
#include "store/background_work.h"
#include "store/workspace_controller.h"
#include "support/await_task.h"
#include "support/no_notifications.h"
#include "support/store_fixture.h"
#include "ui/finance/finance_list.h"
#include "ui/finance/finance_page.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/lazy_column.h"
#include "ui/kit/progress_line.h"
#include "ui/kit/select_field.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "widget_input.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace kalinor::test {
namespace {

// The fixed current day of every test here; SetUp puts the clock at noon on it.
const QDate today(2026, 5, 20);

QDateTime at(QDate date, int hour = 10)
{
    return QDateTime(date, QTime(hour, 0));
}

// Runs three passes of the event loop, so events posted while earlier ones were handled are also
// delivered before the checks.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class FinancePageTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        m_clock->set(at(today, 12));
        openController();
    }

    // The page is destroyed first and its deferred deletions are flushed, before the fixture's own
    // teardown.
    void TearDown() override
    {
        page.reset();
        settle();
    }

    // A controller on the file, loading what is stored now.
    void openController()
    {
        // The page is built over *controller, so it is dropped, and the events its destruction
        // posts are handled, before the controller is reopened.
        page.reset();
        settle();
        ScreenTest::openController();
    }

    QString addStudent(const char *lastName, const char *firstName)
    {
        StudentDraft draft;
        draft.lastName = utf8(lastName);
        draft.firstName = utf8(firstName);
        // The full name is the last name, a space and the first name, which is the text the
        // student filter offers.
        draft.name = draft.lastName + QLatin1Char(' ') + draft.firstName;
        return controller->addStudent(draft);
    }

    // The id of the payment just added.
    QString addPayment(const QString &student, qint64 amount, QDate day,
                       PaymentPayerType payer = PaymentPayerType::individual)
    {
        // The ids present before the add are collected; the new payment is the one whose id is not
        // in that set.
        QSet<QString> before;
        for (const Payment &payment : controller->workspace()->payments())
            before.insert(payment.id);
        controller->addPayment(student, amount, at(day), PaymentPurpose::prepayment, payer);
        for (const Payment &payment : controller->workspace()->payments()) {
            if (!before.contains(payment.id))
                return payment.id;
        }
        ADD_FAILURE() << "no new payment";
        return {};
    }

    // Two students; in May 10 000 ₽ from an individual and 5 000 ₽ from a legal entity paid, 3
    // 000 ₽ pending; 2 000 ₽ paid in March; an expense of 1 500 ₽ in May.
    void fillPractice()
    {
        orlova = addStudent("Орлова", "Анна");
        ivanov = addStudent("Иванов", "Пётр");
        paidMay = addPayment(orlova, 10000, QDate(2026, 5, 5));
        legalMay = addPayment(ivanov, 5000, QDate(2026, 5, 10), PaymentPayerType::legalEntity);
        pendingMay = addPayment(orlova, 3000, QDate(2026, 5, 12));
        paidMarch = addPayment(orlova, 2000, QDate(2026, 3, 15));
        controller->addExpense(1500, at(QDate(2026, 5, 8)), utf8("Учебники"), utf8("Сборник"));
        // There is only one expense, so the front of the list is its id.
        expense = controller->workspace()->expenses().front().id;
        // The pending status is written straight into the database. The controller is reopened so
        // the workspace loads it.
        exec(qPrintable(QStringLiteral("UPDATE payments SET status = 'pending' WHERE id = '%1'")
                            .arg(pendingMay)));
        openController();
    }

    // Width and runner can be overridden; the report test passes its own runner to watch the
    // worker.
    FinancePage &openPage(int width = 1100, ReportRunner runner = runInBackground)
    {
        page = std::make_unique<FinancePage>(*controller, m_clock, std::move(runner));
        page->resize(width, 1000);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        settle();
        return *page;
    }

    template<typename T = QWidget> T *find(const QString &name) const
    {
        return page->findChild<T *>(name);
    }

    QString text(const char *name) const
    {
        const auto *label = find<QLabel>(QLatin1StringView(name));
        // A missing label reads as "<missing>", so a failing comparison names the problem instead
        // of dereferencing null.
        return label ? label->text() : QStringLiteral("<missing>");
    }

    bool shown(const char *name) const
    {
        const QWidget *widget = find(QLatin1StringView(name));
        // Visibility relative to the page: a widget counts as shown when it would be visible
        // whenever the page is.
        return widget && widget->isVisibleTo(page.get());
    }

    QString snack() const
    {
        const SnackBar *snack = SnackBar::current(page.get());
        return snack ? snack->text() : QString();
    }

    void click(const QString &name)
    {
        auto *button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << qPrintable(name);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    template<typename T = QDialog> T *openDialog(const char *name) const
    {
        // Searches the children of the page's window for a visible dialog of that object name;
        // null when none is open.
        for (T *dialog : page->window()->findChildren<T *>(QLatin1StringView(name))) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // The ids of the records a list shows, in order.
    QStringList listed(const char *list) const
    {
        const auto *found = find<FinanceList>(QLatin1StringView(list));
        // Keys of the list's column in display order, or a single placeholder when the list is
        // missing.
        return found ? found->column()->keys() : QStringList {QStringLiteral("<missing>")};
    }

    QStringList figures() const
    {
        QStringList values;
        // The five figures in order: income, expenses, before tax, tax and after tax.
        for (const char *key :
             {"finance-income-value", "finance-expenses-value", "finance-before-tax-value",
              "finance-tax-value", "finance-after-tax-value"})
            values.append(text(key));
        return values;
    }

    QString checkedPreset() const
    {
        QString checked;
        // The names of all checked chips are concatenated, so two checked chips give a string that
        // matches no single chip and fails the comparison.
        for (QAbstractButton *chip : page->findChildren<QAbstractButton *>()) {
            if (chip->objectName().startsWith(QStringLiteral("finance-preset-"))
                && chip->isChecked())
                checked += chip->objectName();
        }
        return checked;
    }

    std::unique_ptr<FinancePage> page;
    QString orlova, ivanov, paidMay, legalMay, pendingMay, paidMarch, expense;
};

// Turns UTF-8 literals into a list to compare with figures().
QStringList money(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(utf8(text));
    return list;
}

// The page opens on the current month; each preset chip selects its range at once and the
// figures follow it.
TEST_F(FinancePageTest, PresetsSelectTheirRangeAndFigures)
{
    fillPractice();
    openPage();
    EXPECT_EQ(checkedPreset(), QStringLiteral("finance-preset-currentMonth"));
    EXPECT_EQ(text("finance-range"), utf8("01.05.2026 — 20.05.2026"));
    // Worked numbers: three months, six months and the year all include the payment two months
    // back, so 15 000 + 2 000 = 17 000. The current month has only its two paid payments, 10 000 +
    // 5 000. The pending 3 000 never counts.
    const struct Case
    {
        const char *chip;
        const char *range;
        const char *income;
    } cases[] = {
        {"finance-preset-threeMonths", "01.03.2026 — 20.05.2026", "17 000 ₽"},
        {"finance-preset-sixMonths", "01.12.2025 — 20.05.2026", "17 000 ₽"},
        {"finance-preset-currentYear", "01.01.2026 — 20.05.2026", "17 000 ₽"},
        {"finance-preset-currentMonth", "01.05.2026 — 20.05.2026", "15 000 ₽"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chip);
        // Each click must both check that chip alone and update the range and income, without any
        // confirm step.
        click(QLatin1StringView(c.chip));
        EXPECT_EQ(checkedPreset(), QLatin1StringView(c.chip));
        EXPECT_EQ(text("finance-range"), utf8(c.range));
        EXPECT_EQ(text("finance-income-value"), utf8(c.income));
    }
}

// "Свой период" asks for two days (first the current month up to today, then the last range
// picked); confirming selects them, cancelling leaves the period as it was.
TEST_F(FinancePageTest, CustomRangeIsPickedOrLeftAsItWas)
{
    fillPractice();
    openPage();
    // Opens the picker from the custom chip, checks the two days it starts with, sets new ones,
    // then confirms or cancels. The picker must close either way.
    const auto pick = [&](QDate start, QDate end, bool confirm, QDate initialStart,
                          QDate initialEnd) {
        click(QStringLiteral("finance-preset-custom"));
        QDialog *picker = openDialog("date-range-picker");
        ASSERT_NE(picker, nullptr);
        auto *first = picker->findChild<DateButton *>(QStringLiteral("date-range-start"));
        auto *last = picker->findChild<DateButton *>(QStringLiteral("date-range-end"));
        ASSERT_TRUE(first && last);
        EXPECT_EQ(first->date(), initialStart);
        EXPECT_EQ(last->date(), initialEnd);
        first->setDate(start);
        last->setDate(end);
        QTest::mouseClick(
            picker->findChild<QPushButton *>(confirm ? QStringLiteral("date-range-confirm")
                                                     : QStringLiteral("date-range-cancel")),
            Qt::LeftButton);
        settle();
        EXPECT_EQ(openDialog("date-range-picker"), nullptr);
    };

    // Cancelling the first pick keeps the current month and its 15 000 income.
    pick(QDate(2026, 3, 1), QDate(2026, 3, 31), false, QDate(2026, 5, 1), today);
    EXPECT_EQ(checkedPreset(), QStringLiteral("finance-preset-currentMonth"));
    EXPECT_EQ(text("finance-range"), utf8("01.05.2026 — 20.05.2026"));
    EXPECT_EQ(text("finance-income-value"), utf8("15 000 ₽"));

    // Confirming the earlier month's range checks the custom chip and counts only the 2 000 paid
    // in that month.
    pick(QDate(2026, 3, 1), QDate(2026, 3, 31), true, QDate(2026, 5, 1), today);
    EXPECT_EQ(checkedPreset(), QStringLiteral("finance-preset-custom"));
    EXPECT_EQ(text("finance-range"), utf8("01.03.2026 — 31.03.2026"));
    EXPECT_EQ(text("finance-income-value"), utf8("2 000 ₽"));

    click(QStringLiteral("finance-preset-currentYear"));
    // After switching to the year preset, the picker still starts from the last custom range
    // confirmed rather than the current period, and cancelling keeps the year.
    pick(QDate(2026, 1, 1), QDate(2026, 1, 2), false, QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(checkedPreset(), QStringLiteral("finance-preset-currentYear"));
    EXPECT_EQ(text("finance-range"), utf8("01.01.2026 — 20.05.2026"));
}

// The five figures of the period and the tax block for each regime and position against the
// limit; a change of the settings shows at once, in place.
TEST_F(FinancePageTest, FiguresAndTaxBlockFollowTheSettings)
{
    fillPractice();
    openPage();
    const QWidget *grid = find(QStringLiteral("finance-summary"));
    // Each case gives the settings as regime, limit and two rates in basis points, one for
    // individuals and one for legal entities. Then come the expected tax, after-tax amount, tax
    // lines, badge and bar.
    const struct Case
    {
        TaxSettings settings;
        const char *tax;
        const char *afterTax;
        const char *periodLine; // empty: hidden
        const char *yearLine;
        bool badge;
        double bar; // < 0: no bar
        QColor barColor;
    } cases[] = {
        {{TaxRegime::npd, 2400000, 400, 600},
         "700 ₽",
         "12 800 ₽",
         "НПД / Самозанятый. Доход за период: 15 000 ₽. "
         "Ориентировочный налог: 700 ₽.",
         "За год: 17 000 ₽. Остаток лимита: 2 383 000 ₽.",
         false,
         17000.0 / 2400000,
         Theme::palette().secondary},
        {{TaxRegime::usnIncome, 20000, 600, 600},
         "900 ₽",
         "12 600 ₽",
         "УСН доходы. Доход за период: 15 000 ₽. "
         "Ориентировочный налог: 900 ₽.",
         "За год: 17 000 ₽. Остаток лимита: 3 000 ₽.",
         true,
         0.85,
         Theme::palette().warning},
        {{TaxRegime::custom, 17000, 500, 100},
         "550 ₽",
         "12 950 ₽",
         "Свой налоговый режим. Доход за период: 15 000 ₽. "
         "Ориентировочный налог: 550 ₽.",
         "За год: 17 000 ₽. Остаток лимита: 0 ₽.",
         true,
         1.0,
         Theme::palette().error},
        {{TaxRegime::npd, 10000, 400, 600},
         "700 ₽",
         "12 800 ₽",
         "НПД / Самозанятый. Доход за период: 15 000 ₽. "
         "Ориентировочный налог: 700 ₽.",
         "За год: 17 000 ₽. Остаток лимита: 0 ₽.",
         true,
         1.0,
         Theme::palette().error},
        {{TaxRegime::npd, 0, 400, 600},
         "700 ₽",
         "12 800 ₽",
         "НПД / Самозанятый. Доход за период: 15 000 ₽. "
         "Ориентировочный налог: 700 ₽.",
         "За год: 17 000 ₽. Остаток лимита: 0 ₽.",
         false,
         -1,
         {}},
        {{TaxRegime::none, 2400000, 400, 600}, "0 ₽", "13 500 ₽", "", "", false, -1, {}},
    };
    // Worked example for the first case: 4 % of the individual's 10 000 plus 6 % of the legal
    // entity's 5 000 gives 400 + 300 = 700 tax, and 13 500 − 700 = 12 800 after tax. The year's 17
    // 000 fills 17 000 / 2 400 000 of the bar. With a 20 000 limit the bar is 0.85 in the warning
    // color and the badge shows. At or past the limit the remaining limit is 0 and the bar is full
    // in the error color. A zero limit shows no bar at all.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.periodLine);
        // The settings change through the controller, not the dialog; the page must follow after
        // settle() alone.
        controller->updateTaxSettings(c.settings);
        settle();
        EXPECT_EQ(find(QStringLiteral("finance-summary")), grid); // changed in place
        // Income, expenses and before tax (15 000 − 1 500 = 13 500) do not depend on the settings;
        // only the tax and after-tax figures do.
        EXPECT_EQ(figures(), money({"15 000 ₽", "1 500 ₽", "13 500 ₽", c.tax, c.afterTax}));
        // With the regime off, the off message replaces the period and year lines, the tax is 0
        // and after tax equals before tax.
        const bool off = c.settings.regime == TaxRegime::none;
        EXPECT_EQ(shown("finance-tax-off"), off);
        EXPECT_EQ(shown("finance-tax-period"), !off);
        EXPECT_EQ(shown("finance-tax-year"), !off);
        if (!off) {
            EXPECT_EQ(text("finance-tax-period"), utf8(c.periodLine));
            EXPECT_EQ(text("finance-tax-year"), utf8(c.yearLine));
        }
        EXPECT_EQ(shown("finance-tax-badge"), c.badge);
        // The note shows in every case, the regime off included.
        EXPECT_TRUE(shown("finance-tax-note"));
        const auto *bar = find<ProgressLine>(QStringLiteral("finance-tax-bar"));
        EXPECT_EQ(shown("finance-tax-bar"), c.bar >= 0);
        if (c.bar >= 0) {
            EXPECT_NEAR(bar->value(), c.bar, 1e-9);
            EXPECT_EQ(bar->color(), c.barColor);
        }
    }
    EXPECT_EQ(text("finance-tax-off"),
              utf8("Расчет выключен. Можно выбрать НПД, УСН или свой режим."));
}

// The notice shows exactly when the list is not the set of the period's paid payments that the
// figures sum; the filters never change the figures; "Сброс" goes back to "Оплачено".
TEST_F(FinancePageTest, FiltersChangeTheListOnlyAndTheNoticeSaysSo)
{
    fillPractice();
    openPage();
    // The figures as first shown; every filter combination below must leave them unchanged.
    const QStringList shownFigures = figures();
    auto *student = find<SelectField>(QStringLiteral("finance-student-filter"));
    auto *state = find<SelectField>(QStringLiteral("finance-state-filter"));
    ASSERT_TRUE(student && state);
    EXPECT_EQ(state->currentText(), utf8("Оплачено"));
    EXPECT_EQ(student->currentText(), utf8("Все ученики"));
    // The default state filter lists the period's two paid payments.
    EXPECT_EQ(text("finance-found"), utf8("Найдено: 2"));
    EXPECT_FALSE(shown("finance-filter-notice"));

    // Rows are ids, newest first. The notice shows whenever the filters make the list differ from
    // the paid payments that the figures sum, an empty list included.
    const struct Case
    {
        const char *student;
        const char *state;
        QStringList rows;
        bool notice;
    } cases[] = {
        {"Все ученики", "Все статусы", {pendingMay, legalMay, paidMay}, true},
        {"Все ученики", "Ожидает", {pendingMay}, true},
        {"Орлова Анна", "Оплачено", {paidMay}, true},
        {"Иванов Пётр", "Все статусы", {legalMay}, true},
        {"Все ученики", "Ошибка", {}, true},
        {"Все ученики", "Оплачено", {legalMay, paidMay}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.student) + " / " + c.state);
        // The student is chosen before the state, each followed by settle(), so the list follows
        // each change on its own.
        chooseItem(student, utf8(c.student));
        settle();
        chooseItem(state, utf8(c.state));
        settle();
        EXPECT_EQ(text("finance-found"), QStringLiteral("Найдено: %1").arg(c.rows.size()));
        EXPECT_EQ(shown("finance-filter-notice"), c.notice);
        // The not-found state shows exactly when the filtered list is empty.
        EXPECT_EQ(shown("finance-payments-not-found"), c.rows.isEmpty());
        EXPECT_EQ(listed("finance-payments"), c.rows) << "the listed payments, newest first";
        EXPECT_EQ(figures(), shownFigures);
    }

    // A filtered state is set up again before the reset, which must restore both defaults and hide
    // the notice.
    chooseItem(student, utf8("Орлова Анна"));
    chooseItem(state, utf8("Все статусы"));
    settle();
    click(QStringLiteral("finance-reset-filters"));
    EXPECT_EQ(state->currentText(), utf8("Оплачено"));
    EXPECT_EQ(student->currentText(), utf8("Все ученики"));
    EXPECT_EQ(text("finance-found"), utf8("Найдено: 2"));
    EXPECT_FALSE(shown("finance-filter-notice"));
}

// Without any payment the list offers to add the first one; the expenses of a period without
// any say so.
TEST_F(FinancePageTest, EmptyStates)
{
    // Without fillPractice the database has no payments and no expenses.
    openPage();
    EXPECT_TRUE(shown("finance-payments-empty"));
    EXPECT_TRUE(shown("finance-add-first-payment"));
    EXPECT_FALSE(shown("finance-payments-not-found"));
    EXPECT_EQ(text("finance-found"), utf8("Найдено: 0"));
    // Switching to expenses hides the payment filters and the payment empty state.
    click(QStringLiteral("finance-mode-expenses"));
    EXPECT_FALSE(shown("finance-filters"));
    EXPECT_FALSE(shown("finance-payments-empty"));
    EXPECT_TRUE(shown("finance-expenses-empty"));
    EXPECT_TRUE(shown("finance-add-first-expense"));
}

// A payment is archived at once, with a snack; the list and the figures follow the stored data.
TEST_F(FinancePageTest, ArchivingAPaymentTakesItOutOfListAndFigures)
{
    fillPractice();
    openPage();
    // The archive button's object name carries the payment id, and no confirmation is asked.
    click(QStringLiteral("payment-archive-") + paidMay);
    EXPECT_EQ(snack(), utf8("Оплата убрана в архив"));
    EXPECT_EQ(listed("finance-payments"), QStringList {legalMay});
    // Income drops from 15 000 to the legal entity's 5 000.
    EXPECT_EQ(text("finance-income-value"), utf8("5 000 ₽"));
    // The row stays in the database, flagged as deleted.
    EXPECT_EQ(scalar(qPrintable(
                  QStringLiteral("SELECT is_deleted FROM payments WHERE id = '%1'").arg(paidMay))),
              QStringLiteral("1"));
}

// An expense is archived only after the question is answered with "Архивировать".
TEST_F(FinancePageTest, ArchivingAnExpenseAsksFirst)
{
    fillPractice();
    openPage();
    click(QStringLiteral("finance-mode-expenses"));
    EXPECT_EQ(listed("finance-expenses"), QStringList {expense});
    // The question is first cancelled, which must keep the expense listed and counted. It is then
    // confirmed, which removes the expense and brings the expenses figure to zero.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        click(QStringLiteral("expense-archive-") + expense);
        QDialog *question = openDialog("finance-archive-expense");
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->windowTitle(), utf8("Архивировать расход?"));
        const QList<QLabel *> labels = question->findChildren<QLabel *>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel *label) {
            return label->text() == utf8("Он исчезнет из списка и финансовых расчётов.");
        }));
        QTest::mouseClick(question->findChild<QPushButton *>(
                              confirm ? QStringLiteral("finance-archive-expense-confirm")
                                      : QStringLiteral("finance-archive-expense-cancel")),
                          Qt::LeftButton);
        settle();
        EXPECT_EQ(listed("finance-expenses"), confirm ? QStringList() : QStringList {expense});
        EXPECT_EQ(text("finance-expenses-value"), utf8(confirm ? "0 ₽" : "1 500 ₽"));
        EXPECT_EQ(shown("finance-expenses-empty"), confirm);
    }
}

// The tax settings dialog starts with the stored values, fills a regime's preset, reads the
// rates as percentages ("4,5" is 450 basis points, "abc" is 0) and the page shows them at once.
TEST_F(FinancePageTest, TaxSettingsAreEditedInTheirDialog)
{
    fillPractice();
    openPage();
    click(QStringLiteral("finance-tax-settings"));
    QDialog *dialog = openDialog("tax-settings-dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), utf8("Налоговый режим"));
    auto *regime = dialog->findChild<SelectField *>(QStringLiteral("tax-regime"));
    auto *limit = edit(dialog, "tax-limit");
    auto *individual = edit(dialog, "tax-individual-rate");
    auto *legal = edit(dialog, "tax-legal-entity-rate");
    ASSERT_TRUE(regime && limit && individual && legal);
    // The stored defaults: the self-employment regime with a 2 400 000 limit and rates shown as
    // the percentages 4 and 6.
    EXPECT_EQ(regime->currentText(), utf8("НПД / Самозанятый"));
    EXPECT_EQ(QStringList({limit->text(), individual->text(), legal->text()}),
              QStringList({QStringLiteral("2400000"), QStringLiteral("4"), QStringLiteral("6")}));

    // Choosing a regime fills in its preset values.
    chooseItem(regime, utf8("УСН доходы"));
    EXPECT_EQ(QStringList({limit->text(), individual->text(), legal->text()}),
              QStringList({QStringLiteral("490500000"), QStringLiteral("6"), QStringLiteral("6")}));
    // A value typed by hand is not replaced when switching to the custom regime.
    individual->setText(QStringLiteral("6.5"));
    chooseItem(regime, utf8("Свой режим"));
    EXPECT_EQ(individual->text(), QStringLiteral("6.5")) << "the tutor's own values stay";

    limit->clear();
    // Spaces around the limit are trimmed, a comma works as the decimal separator ("4,5" becomes
    // 450 basis points), and text that is no number becomes 0.
    typeText(limit, QStringLiteral(" 1000000 "));
    individual->clear();
    typeText(individual, QStringLiteral("4,5"));
    legal->clear();
    typeText(legal, QStringLiteral("abc"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("tax-save")), Qt::LeftButton);
    settle();
    EXPECT_EQ(openDialog("tax-settings-dialog"), nullptr);
    EXPECT_EQ(controller->workspace()->taxSettings(),
              (TaxSettings {TaxRegime::custom, 1000000, 450, 0}));
    // The rate is stored in basis points in the settings table.
    EXPECT_EQ(scalar("SELECT value FROM app_settings WHERE key = 'tax_individual_rate_bp'"),
              QStringLiteral("450"));
    // 10 000 ₽ from an individual at 4.5 %, nothing on the legal entity's 5 000 ₽.
    EXPECT_EQ(text("finance-tax-value"), utf8("450 ₽"));
    EXPECT_EQ(
        text("finance-tax-period"),
        utf8("Свой налоговый режим. Доход за период: 15 000 ₽. "
             "Ориентировочный налог: 450 ₽."));

    // A rate written back as the dialog shows it: two decimals unless whole.
    click(QStringLiteral("finance-tax-settings"));
    dialog = openDialog("tax-settings-dialog");
    ASSERT_NE(dialog, nullptr);
    // 450 basis points are shown back as "4.50".
    EXPECT_EQ(edit(dialog, "tax-individual-rate")->text(), QStringLiteral("4.50"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("tax-cancel")),
                      Qt::LeftButton);
    settle();
    // Cancelling leaves the settings as they were saved.
    EXPECT_EQ(controller->workspace()->taxSettings(),
              (TaxSettings {TaxRegime::custom, 1000000, 450, 0}));
}

// "PDF" proposes the range's file name, builds the report on a worker thread while the window
// goes on (a timer of the UI thread ticks while the worker waits for it), shows the busy button
// meanwhile and ignores a second press, and says where the file went; the file is a real PDF
// with the period's figures and payments.
TEST_F(FinancePageTest, ReportIsBuiltOffTheUiThreadAndSaved)
{
    fillPractice();
    // ticks counts timer firings on the UI thread. ticksAtStart is set on the UI thread when the
    // page hands work to the runner, and ticksSeenByWorker is written by the worker, hence the
    // atomics.
    std::atomic<int> ticks = 0;
    int ticksAtStart = -1;
    std::atomic<int> ticksSeenByWorker = -1;
    bool busySeen = false;
    // Wraps the real runner. The worker writes the file, then waits up to 2000 × 5 ms = 10 s for
    // more than two ticks, which proves the UI loop kept running during the build.
    const ReportRunner runner = [&](std::function<QString()> work) {
        ticksAtStart = ticks;
        return runInBackground([&, work = std::move(work)] {
            const QString written = work();
            // The UI thread must tick while this thread works: wait (bounded) until it has.
            for (int i = 0; i < 2000 && ticks <= ticksAtStart + 2; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ticksSeenByWorker = ticks.load();
            return written;
        });
    };
    openPage(1100, runner);
    auto *report = find<QPushButton>(QStringLiteral("finance-report"));
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        // While the build runs (started, but the worker not yet done), each tick records whether
        // the button is busy and clicks it again, which must do nothing.
        if (ticksAtStart >= 0 && ticksSeenByWorker < 0) {
            busySeen = !report->isEnabled() && report->accessibleName() == QStringLiteral("PDF");
            QTest::mouseClick(report, Qt::LeftButton); // ignored while busy
        }
    });
    ticker.start();

    // The first press opens the save dialog, whose proposed name is derived from the range's first
    // and last day.
    QTest::mouseClick(report, Qt::LeftButton);
    settle();
    QFileDialog *files = openFileDialog();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(QFileInfo(files->selectedFiles().value(0)).fileName(),
              QStringLiteral("kalinor_finance_2026_05_01-2026_05_20.pdf"));
    EXPECT_EQ(files->nameFilters(), QStringList {QStringLiteral("PDF Document (*.pdf)")});
    const QString target =
        m_dir.filePath(QStringLiteral("kalinor_finance_2026_05_01-2026_05_20.pdf"));
    // Filling the dialog's name field and accepting starts the build.
    ASSERT_TRUE(chooseFile(files, target));

    // Waits up to 30 s for the result snack.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snack().isEmpty(); }, 30000));
    ticker.stop();
    EXPECT_EQ(snack(), utf8("PDF сохранен: ") + target) << qPrintable(snack());
    // The notice offers the folder of the written file.
    const QList<QPushButton *> snackActions =
        SnackBar::current(page.get())->findChildren<QPushButton *>();
    ASSERT_EQ(snackActions.size(), 1);
    EXPECT_EQ(snackActions.front()->text(), utf8("Открыть папку"));
    EXPECT_GT(ticksSeenByWorker, ticksAtStart + 2) << "the event loop ran during the build";
    EXPECT_TRUE(busySeen);
    // After the build the button is enabled again and keeps its label.
    EXPECT_TRUE(report->isEnabled());
    EXPECT_EQ(report->text(), QStringLiteral("PDF"));
    EXPECT_EQ(openFileDialog(), nullptr) << "a press while busy opened nothing";

    // The file is read back by an external text-extraction tool. Its text must hold the title, the
    // range, the period's income, both students' names and the expense category.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {target, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString extracted = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char *expected : {"Финансовый отчёт", "01.05.2026 — 20.05.2026", "15 000 ₽",
                                 "Орлова Анна", "Иванов Пётр", "Учебники"})
        EXPECT_TRUE(extracted.contains(utf8(expected))) << expected;
}

// A report that cannot be written says why, and the button works again.
TEST_F(FinancePageTest, ReportFailureIsShown)
{
    fillPractice();
    openPage();
    click(QStringLiteral("finance-report"));
    QFileDialog *files = openFileDialog();
    ASSERT_NE(files, nullptr);
    // A file cannot be written inside another file.
    const QString blocker = m_dir.filePath(QStringLiteral("file"));
    ASSERT_TRUE(QFile(blocker).open(QIODevice::WriteOnly));
    // The blocker exists as a regular file, so a path under it cannot be created and the build
    // fails.
    ASSERT_TRUE(chooseFile(files, blocker + QStringLiteral("/report.pdf")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snack().isEmpty(); }, 30000));
    // The snack shows some failure message rather than the success text.
    EXPECT_FALSE(snack().startsWith(utf8("PDF сохранен"))) << qPrintable(snack());
    // The button is usable again after the failure.
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("finance-report"))->isEnabled());
}

// Every control that the keyboard reaches is named for screen readers, in both list modes; the
// row buttons by their actions.
TEST_F(FinancePageTest, EveryControlHasAnAccessibleName)
{
    fillPractice();
    openPage();
    // Collects every widget visible in the page that Tab can reach but that has no accessible
    // name, listed by class and object name.
    const auto unnamed = [&] {
        QStringList found;
        for (QWidget *widget : page->findChildren<QWidget *>()) {
            // The page's scroll area is no control of its own.
            if (!widget->isVisibleTo(page.get()) || !(widget->focusPolicy() & Qt::TabFocus)
                || qobject_cast<QAbstractScrollArea *>(widget))
                continue;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
            if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
                found.append(QLatin1StringView(widget->metaObject()->className()) + QLatin1Char(' ')
                             + widget->objectName());
        }
        return found;
    };
    // Reads a widget's accessible name, or a placeholder when no widget has that object name.
    const auto name = [&](const QString &object) {
        QWidget *widget = find(object);
        return widget ? QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name)
                      : QStringLiteral("<missing>");
    };
    EXPECT_EQ(unnamed(), QStringList());
    EXPECT_EQ(name(QStringLiteral("payment-edit-") + paidMay), utf8("Редактировать оплату"));
    EXPECT_EQ(name(QStringLiteral("payment-archive-") + paidMay), utf8("Архивировать оплату"));
    // The expense mode shows other rows, so the scan runs again.
    click(QStringLiteral("finance-mode-expenses"));
    EXPECT_EQ(unnamed(), QStringList());
    EXPECT_EQ(name(QStringLiteral("expense-edit-") + expense), utf8("Редактировать расход"));
    EXPECT_EQ(name(QStringLiteral("expense-archive-") + expense), utf8("Архивировать расход"));
}

// A year of many payments builds only the rows near the view; Tab still reaches every row's
// buttons in order, the page scrolling along. A payment added meanwhile changes the page in
// place: the rows that stay keep their widgets, the scroll position and the focus stay.
TEST_F(FinancePageTest, ManyPaymentsAreListedLazilyAndFollowChangesInPlace)
{
    const QString student = addStudent("Орлова", "Анна");
    // i never reaches 130 here, so the 120 payments fall on consecutive days from the start of the
    // year, with amounts 1000 to 1119.
    for (int i = 0; i < 120; ++i)
        addPayment(student, 1000 + i, QDate(2026, 1, 1).addDays(i % 130));
    openPage(1100);
    click(QStringLiteral("finance-preset-currentYear"));
    const QStringList ids = listed("finance-payments");
    ASSERT_EQ(ids.size(), 120);
    const auto *list = find<FinanceList>(QStringLiteral("finance-payments"));
    // Fewer than 40 of the 120 rows have widgets.
    EXPECT_LT(list->column()->builtRows(), 40);

    QApplication::setActiveWindow(page.get());
    auto *scroll = page->findChild<QAbstractScrollArea *>();
    // Starting from the reset button, the next Tab goes to the newest row's edit button.
    find(QStringLiteral("finance-reset-filters"))->setFocus(Qt::TabFocusReason);
    // Thirty rows with two buttons each: every focused button must be the expected one and lie
    // fully inside the viewport, so rows are built and scrolled into view as focus moves.
    for (qsizetype i = 0; i < 30; ++i) {
        for (const char *prefix : {"payment-edit-", "payment-archive-"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            settle();
            QWidget *focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            ASSERT_EQ(focused->objectName(), QLatin1StringView(prefix) + ids[i]);
            const QRect area(focused->mapTo(scroll->viewport(), QPoint()), focused->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(area));
        }
    }
    // Tabbing through 30 rows still leaves fewer than 40 rows built.
    EXPECT_LT(list->column()->builtRows(), 40);

    // Saved before the change: the focused widget, the 30th row's widget, the scroll position and
    // the period block.
    QWidget *focused = QApplication::focusWidget();
    QWidget *focusedRow = list->column()->rowOf(ids[29]);
    const int scrolled = scroll->verticalScrollBar()->value();
    QWidget *period = find(QStringLiteral("finance-period"));
    addPayment(student, 777, today); // the newest: first in the list
    settle();
    EXPECT_EQ(listed("finance-payments").size(), 121);
    EXPECT_EQ(text("finance-found"), utf8("Найдено: 121"));
    // The same widget pointers after the change show that the page was updated in place rather
    // than rebuilt.
    EXPECT_EQ(find(QStringLiteral("finance-period")), period);
    EXPECT_EQ(list->column()->rowOf(ids[29]), focusedRow);
    EXPECT_EQ(QApplication::focusWidget(), focused);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
}

} // namespace
} // namespace kalinor::test

namespace kalinor::test {
namespace {

// Tab goes down the page in reading order: the header's actions, the period chips, the tax
// settings, the list mode (one stop: its chosen option), the filters and the rows' buttons.
TEST_F(FinancePageTest, TabFollowsTheReadingOrder)
{
    fillPractice();
    openPage();
    QApplication::setActiveWindow(page.get());
    // Starts at the report button, the first of the header's actions.
    find(QStringLiteral("finance-report"))->setFocus(Qt::TabFocusReason);
    QStringList reached {QApplication::focusWidget()->objectName()};
    // Sixteen presses give seventeen stops. The mode control is a single stop at its checked
    // option, and the rows follow in list order, newest first.
    for (int i = 0; i < 16; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.append(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(
        reached,
        QStringList(
            {QStringLiteral("finance-report"), QStringLiteral("finance-add-payment"),
             QStringLiteral("finance-add-expense"), QStringLiteral("finance-preset-currentMonth"),
             QStringLiteral("finance-preset-threeMonths"),
             QStringLiteral("finance-preset-sixMonths"),
             QStringLiteral("finance-preset-currentYear"), QStringLiteral("finance-preset-custom"),
             QStringLiteral("finance-tax-settings"), QStringLiteral("finance-mode-payments"),
             QStringLiteral("finance-student-filter"), QStringLiteral("finance-state-filter"),
             QStringLiteral("finance-reset-filters"), QStringLiteral("payment-edit-") + legalMay,
             QStringLiteral("payment-archive-") + legalMay,
             QStringLiteral("payment-edit-") + paidMay,
             QStringLiteral("payment-archive-") + paidMay}));
}

// The background work hands back the worker's result, its kalinor::Error as it is, and any other
// failure as an Error with a Russian message that keeps the original text as a detail.
TEST(BackgroundWorkTest, ResultsAndErrorsComeBackToTheCaller)
{
    // A result crosses back to the caller unchanged.
    EXPECT_EQ(waitForTask(runInBackground([] { return QStringLiteral("готово"); })),
              QStringLiteral("готово"));
    // Each work throws something different. An InvalidArgument keeps its own message, a standard
    // exception is wrapped with its what() text as the detail, and a thrown value that is no
    // exception gets the generic message without any detail.
    const struct Case
    {
        std::function<QString()> work;
        const char *message;
    } cases[] = {
        {[]() -> QString { throw InvalidArgument(utf8("Нет места на диске")); },
         "Нет места на диске"},
        {[]() -> QString { throw std::runtime_error("disk full"); },
         "Не удалось подготовить файл из-за внутренней ошибки. Попробуйте ещё раз. Подробности: "
         "disk full"},
        {[]() -> QString { throw 42; },
         "Не удалось подготовить файл из-за внутренней ошибки. Попробуйте ещё раз."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(messageOfRaised<Error>(runInBackground(c.work)), utf8(c.message));
    }
}

} // namespace
} // namespace kalinor::test
