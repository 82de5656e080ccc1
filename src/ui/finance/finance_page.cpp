/*
 * Builds the finance page as one column of sections inside a page frame and keeps it in step with
 * the workspace controller. Every controller change, period choice, list-mode switch or filter
 * change runs refresh(). refresh() takes the controller's current snapshot, works out the range
 * and its summary, and passes them to the period card, the figures, the tax block and either the
 * payment list or the expense list. The snapshot, range and summary of the last refresh are kept,
 * so the payment row texts and the PDF report read the same data the page shows. Picking a custom
 * range, saving the report and archiving an expense are coroutines that check through a QPointer,
 * after each await, that the page still exists. Adding and editing open dialogs on the window,
 * with callbacks that write back through the controller, whose change signal then refreshes the
 * page.
 */
#include "finance_page.h"

#include "documents/finance_report.h"
#include "domain/errors.h"
#include "expense_dialog.h"
#include "finance_filters_card.h"
#include "finance_list.h"
#include "finance_period_card.h"
#include "finance_summary_grid.h"
#include "finance_tax_block.h"
#include "payment_dialog.h"
#include "platform/documents_folder.h"
#include "platform/native_dialogs.h"
#include "store/workspace_controller.h"
#include "tax_settings_dialog.h"
#include "ui/documents/document_inputs.h"
#include "ui/kit/buttons.h"
#include "ui/kit/confirmation_dialog.h"
#include "ui/kit/date_range_picker.h"
#include "ui/kit/dialog_errors.h"
#include "ui/kit/icons.h"
#include "ui/kit/info_card.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/segmented_button.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "ui/kit/tonal_button.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kalinor {

namespace {

// Passed to every SnackBar::show call on this page, for success and error messages alike.
constexpr int snackMs = 4000;
// The gap between the page's sections, computed at compile time by InfoCard::spacingFor from 16,
// the same value the page's cards are created with.
constexpr int sectionSpacing = InfoCard::spacingFor(16);
// From a row's column up to the page's scroll area.
constexpr int layoutLevels = 6;
// The lower bound offered by the custom range picker. The upper bound is computed on each pick as
// the last day of the year ten years after today's year.
const QDate earliestPickable(2000, 1, 1);

// A card with an icon and a text, and a button at the right when one is given.
QWidget *iconCard(const QString &name, const QString &icon, const QString &text,
                  QPushButton *action = nullptr, const char *role = "strong")
{
    // The card is created without a parent and is reparented when a layout takes it. The picture
    // and the label are its children, so whoever adds the card owns all of it.
    auto *card = new InfoCard(16);
    card->setObjectName(name);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto *picture = new QLabel(card);
    // The icon is drawn in the theme's primary colour at 26 pixels, the same as the label's fixed
    // size, so the picture is never stretched.
    picture->setPixmap(materialPixmap(icon, Theme::palette().primary, 26));
    picture->setFixedSize(26, 26);
    // Top alignment keeps the icon beside the first line when the text wraps onto several lines.
    row->addWidget(picture, 0, Qt::AlignTop);
    auto *label = new QLabel(text, card);
    // Tags the label with the caller's role: "strong" by default, or "muted" for the page's two
    // notices.
    label->setProperty("role", QLatin1StringView(role));
    label->setWordWrap(true);
    // Stretch factor 1 gives the text all spare width, which pushes an optional action button to
    // the right edge.
    row->addWidget(label, 1);
    if (action)
        row->addWidget(action);
    return card;
}

// Returns the same button so that naming fits inline in the constructor's initializer list.
QPushButton *named(QPushButton *button, const char *name)
{
    button->setObjectName(QLatin1StringView(name));
    return button;
}

// Linear search by id. The returned pointer points into the given workspace's payment list, so it
// is valid only while that workspace object lives. Returns null when no payment has the id.
const Payment *findPayment(const TutorWorkspace &workspace, const QString &id)
{
    const auto &payments = workspace.payments();
    const auto it = std::find_if(payments.begin(), payments.end(),
                                 [&id](const Payment &payment) { return payment.id == id; });
    return it == payments.end() ? nullptr : &*it;
}

// Same search as findPayment, over the workspace's expenses.
const Expense *findExpense(const TutorWorkspace &workspace, const QString &id)
{
    const auto &expenses = workspace.expenses();
    const auto it = std::find_if(expenses.begin(), expenses.end(),
                                 [&id](const Expense &expense) { return expense.id == id; });
    return it == expenses.end() ? nullptr : &*it;
}

} // namespace

// Underscores inside each date leave the single hyphen as the only separator between start and
// end. An invalid QDate formats as an empty string, which would leave that half of the name blank.
QString financeReportFileName(const FinanceDateRange &range)
{
    const QString format = QStringLiteral("yyyy_MM_dd");
    return QStringLiteral("kalinor_finance_") + range.start.toString(format) + QLatin1Char('-')
        + range.end.toString(format) + QStringLiteral(".pdf");
}

// The three header buttons are built and named in the initializer list because the page frame
// takes them as its actions. Each FinanceList gets a kind string and the labels for its rows' edit
// and archive buttons.
FinancePage::FinancePage(WorkspaceController &controller, std::shared_ptr<const Clock> clock,
                         ReportRunner reportRunner, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_clock(std::move(clock))
    , m_reportRunner(std::move(reportRunner))
    , m_report(
          named(outlinedButton(QStringLiteral("PDF"), QStringLiteral("receipt")), "finance-report"))
    , m_addPayment(named(filledButton(QStringLiteral("Оплата"), QStringLiteral("credit_card")),
                         "finance-add-payment"))
    , m_addExpense(named(tonalButton(QStringLiteral("Расход"), QStringLiteral("remove")),
                         "finance-add-expense"))
    , m_period(new FinancePeriodCard)
    , m_figures(new FinanceSummaryGrid)
    , m_tax(new FinanceTaxBlock)
    , m_mode(new SegmentedButton({QStringLiteral("Оплаты"), QStringLiteral("Расходы")}))
    , m_filters(new FinanceFiltersCard)
    , m_payments(new FinanceList(QStringLiteral("payment"), QStringLiteral("Редактировать оплату"),
                                 QStringLiteral("Архивировать оплату")))
    , m_expenses(new FinanceList(QStringLiteral("expense"), QStringLiteral("Редактировать расход"),
                                 QStringLiteral("Архивировать расход")))
{
    setObjectName(QStringLiteral("finance-page"));
    // The busy report button keeps its name for screen readers while its text shows the wait.
    m_report->setAccessibleName(QStringLiteral("PDF"));
    // The option order is relied on elsewhere: index 0 means payments and index 1 means expenses,
    // both in the currentIndexChanged handler and in refresh().
    m_mode->setObjectName(QStringLiteral("finance-list-mode"));
    m_mode->option(0)->setObjectName(QStringLiteral("finance-mode-payments"));
    m_mode->option(1)->setObjectName(QStringLiteral("finance-mode-expenses"));
    m_payments->setObjectName(QStringLiteral("finance-payments"));
    m_expenses->setObjectName(QStringLiteral("finance-expenses"));

    // These two buttons live inside the empty-state cards and open the same dialogs as the header
    // buttons.
    auto *addFirstPayment =
        named(filledButton(QStringLiteral("Добавить оплату"), QStringLiteral("add")),
              "finance-add-first-payment");
    auto *addFirstExpense =
        named(filledButton(QStringLiteral("Добавить расход"), QStringLiteral("add")),
              "finance-add-first-expense");
    // showPayments shows this notice only when the filtered list differs from the paid payments
    // that the figures count.
    m_notice = iconCard(QStringLiteral("finance-filter-notice"), QStringLiteral("info"),
                        QStringLiteral("Карточки выше показывают все оплаченные операции за "
                                       "период. Фильтры применяются только к списку ниже."),
                        nullptr, "muted");
    // One card is for a workspace with no payments at all. The not-found card is for payments that
    // exist but none of which pass the range and the filters.
    m_paymentsEmpty = iconCard(QStringLiteral("finance-payments-empty"), QStringLiteral("payments"),
                               QStringLiteral("Оплат пока нет"), addFirstPayment);
    m_paymentsNotFound =
        iconCard(QStringLiteral("finance-payments-not-found"), QStringLiteral("search_off"),
                 QStringLiteral("Оплаты не найдены"));
    m_expensesEmpty = iconCard(QStringLiteral("finance-expenses-empty"), QStringLiteral("receipt"),
                               QStringLiteral("Расходов за выбранный период нет"), addFirstExpense);

    // All sections sit in one column. Only one list group (payments or expenses) is visible at a
    // time; showPayments and showExpenses switch between them.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(sectionSpacing);
    // The privacy notice is not kept as a member because nothing changes it after construction.
    column->addWidget(iconCard(QStringLiteral("finance-privacy-notice"),
                               QStringLiteral("privacy_tip"),
                               QStringLiteral("Здесь хранятся только сумма, дата, назначение и "
                                              "технический статус платежа. НПД, чеки и налоговые "
                                              "реквизиты не собираются."),
                               nullptr, "muted"));
    column->addWidget(m_period);
    column->addWidget(m_figures);
    column->addWidget(m_tax);
    // Left alignment keeps the segmented button at its natural width instead of spanning the
    // column.
    column->addWidget(m_mode, 0, Qt::AlignLeft);
    // The casts give the braced list a single element type, QWidget*, so the range-for can deduce
    // std::initializer_list<QWidget *>.
    for (QWidget *part :
         {static_cast<QWidget *>(m_filters), m_notice, m_paymentsEmpty, m_paymentsNotFound,
          m_expensesEmpty, static_cast<QWidget *>(m_payments), static_cast<QWidget *>(m_expenses)})
        column->addWidget(part);
    // The trailing stretch takes leftover height, so the sections stay packed at the top when the
    // list is short.
    column->addStretch(1);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    // The frame receives the title, the subtitle, the three header actions and the body, and is
    // parented to this page.
    page->addWidget(new PageFrame(QStringLiteral("Финансы"),
                                  QStringLiteral("Доходы, расходы, налог и понятный остаток за "
                                                 "один период."),
                                  {m_report, m_addPayment, m_addExpense}, body, this));

    // The keyboard goes down the page; each list's rows follow the control above them.
    QWidget::setTabOrder(m_filters->resetButton(), addFirstPayment);
    m_payments->setTabPredecessor(m_filters->resetButton());
    QWidget::setTabOrder(m_mode->option(1), addFirstExpense);
    m_expenses->setTabPredecessor(m_mode->option(1));

    // The returned task is not kept. m_reportRunning stops a second run while one is pending.
    connect(m_report, &QPushButton::clicked, this, [this] { saveReport(); });
    connect(m_addPayment, &QPushButton::clicked, this, &FinancePage::addPayment);
    connect(addFirstPayment, &QPushButton::clicked, this, &FinancePage::addPayment);
    connect(m_addExpense, &QPushButton::clicked, this, &FinancePage::addExpense);
    connect(addFirstExpense, &QPushButton::clicked, this, &FinancePage::addExpense);
    connect(m_period, &FinancePeriodCard::presetClicked, this, &FinancePage::choosePreset);
    connect(m_tax->settingsButton(), &QPushButton::clicked, this, &FinancePage::editTaxSettings);
    // The handler only flips m_expensesMode and refreshes. refresh() then sets the segmented index
    // back from that flag.
    connect(m_mode, &SegmentedButton::currentIndexChanged, this, [this](int index) {
        m_expensesMode = index == 1;
        refresh();
    });
    // The whole new filter replaces the old one. The figures ignore it; only the payment list uses
    // it.
    connect(m_filters, &FinanceFiltersCard::filterChanged, this,
            [this](const FinanceListFilter &filter) {
                m_filter = filter;
                refresh();
            });
    connect(m_payments, &FinanceList::editClicked, this, &FinancePage::editPayment);
    // Payments are archived at once, without the confirmation that archiveExpense asks for. A
    // domain Error becomes a snack bar message, and the early return skips the success message.
    connect(m_payments, &FinanceList::archiveClicked, this, [this](const QString &id) {
        try {
            m_controller.archivePayment(id);
        } catch (const Error &error) {
            SnackBar::show(this, error.message(), snackMs);
            return;
        }
        SnackBar::show(this, QStringLiteral("Оплата убрана в архив"), snackMs);
    });
    connect(m_expenses, &FinanceList::editClicked, this, &FinancePage::editExpense);
    // Goes through archiveExpense, which asks for confirmation before anything is archived.
    connect(m_expenses, &FinanceList::archiveClicked, this,
            [this](const QString &id) { archiveExpense(id); });
    // Every workspace change, including those made through the dialogs opened here, recomputes the
    // whole page.
    connect(&m_controller, &WorkspaceController::workspaceChanged, this, &FinancePage::refresh);

    // The first refresh fills every part before the page is shown and sets m_workspace, which
    // saveReport and the payment row texts read.
    refresh();
}

// Uses the stored custom range only when the preset is custom and a range has been picked.
// Otherwise the range is derived from the preset and the given moment, so the same preset can
// yield a different range as time passes.
FinanceDateRange FinancePage::selectedRange(const QDateTime &now) const
{
    if (m_preset == FinancePeriodPreset::custom && m_customRange)
        return *m_customRange;
    return FinanceDateRange::forPreset(m_preset, now);
}

void FinancePage::refresh()
{
    // A fresh snapshot on each call keeps m_workspace, m_range and m_summary consistent with one
    // another for later reports and row texts.
    m_workspace = m_controller.workspace();
    // One clock reading serves both the range and the summary, so both use the same moment.
    const QDateTime now = m_clock->now();
    m_range = selectedRange(now);
    m_summary = FinanceSummaryCalculator::calculate(now, m_range, *m_workspace);
    m_period->showPeriod(m_preset, m_range);
    m_figures->showSummary(m_summary);
    m_tax->showTax(m_summary, m_workspace->taxSettings());
    m_mode->setCurrentIndex(m_expensesMode ? 1 : 0);
    // The payment filters do not apply to expenses, so the filter card is hidden in expense mode.
    m_filters->setVisible(!m_expensesMode);
    if (m_expensesMode)
        showExpenses(*m_workspace);
    else
        showPayments(*m_workspace);
    settleLayout();
}

void FinancePage::showPayments(const TutorWorkspace &workspace)
{
    // The other mode's widgets are hidden and its list is given no records, so a hidden list keeps
    // no rows built from an older snapshot.
    m_expensesEmpty->hide();
    m_expenses->hide();
    m_expenses->showRecords({}, {});
    // The student choices are set again on each refresh, so students added or renamed since the
    // last refresh appear in the filter.
    m_filters->setStudents(workspace.students());
    QList<Payment> listed = listedPayments(workspace, m_range, m_filter);
    // The filter card receives the current filter and the number of payments it lets through.
    m_filters->showFilter(m_filter, listed.size());
    m_notice->setVisible(listDiffersFromFigures(workspace, m_range, listed));
    // `none` looks at the whole workspace, not the range. With no payments at all, the empty card
    // is shown. With three payments that all fall outside the range, the not-found card is shown
    // instead.
    const bool none = workspace.payments().isEmpty();
    m_paymentsEmpty->setVisible(none);
    m_paymentsNotFound->setVisible(!none && listed.isEmpty());
    m_payments->setVisible(!listed.isEmpty());
    // The ids are collected before `listed` is moved into the callback below.
    QStringList ids;
    ids.reserve(listed.size());
    for (const Payment &payment : listed)
        ids.append(payment.id);
    // The callback owns the listed payments and its own copy of the snapshot pointer, so it stays
    // valid after this function returns and after a later refresh replaces m_workspace.
    m_payments->showRecords(ids,
                            [listed = std::move(listed), workspace = m_workspace](qsizetype index) {
                                return paymentRowTexts(listed[index], *workspace);
                            });
}

void FinancePage::showExpenses(const TutorWorkspace &workspace)
{
    m_notice->hide();
    m_paymentsEmpty->hide();
    m_paymentsNotFound->hide();
    m_payments->hide();
    m_payments->showRecords({}, {});
    // Expenses are filtered only by the range; the student and state filters play no part here.
    QList<Expense> listed = listedExpenses(workspace, m_range);
    // Here "empty" means none in the range, so expenses have no separate not-found card.
    m_expensesEmpty->setVisible(listed.isEmpty());
    m_expenses->setVisible(!listed.isEmpty());
    QStringList ids;
    ids.reserve(listed.size());
    for (const Expense &expense : listed)
        ids.append(expense.id);
    // Expense rows need nothing from the workspace, so only the list is captured.
    m_expenses->showRecords(ids, [listed = std::move(listed)](qsizetype index) {
        return expenseRowTexts(listed[index]);
    });
}

// Parts that came, went or changed their height move what is below them. The page is laid out
// now, level by level up to its scroll area, so that the next frame shows it in its final place.
void FinancePage::settleLayout()
{
    // A layout handling its request can post a new request to its parent, so one pass is made per
    // level. A null receiver sends the posted events of every object.
    for (int level = 0; level < layoutLevels; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// The custom chip opens the picker instead of switching at once, so the period changes only after
// a range is picked. The returned task is not kept.
void FinancePage::choosePreset(FinancePeriodPreset preset)
{
    if (preset == FinancePeriodPreset::custom) {
        pickCustomRange();
        return;
    }
    choosePeriod(preset);
}

// A custom preset with no range given reuses the range stored earlier.
void FinancePage::choosePeriod(FinancePeriodPreset preset,
                               std::optional<FinanceDateRange> customRange)
{
    if (preset == FinancePeriodPreset::custom && !customRange && !m_customRange)
        return; // no range to show yet
    // A given range replaces the stored one even when the preset is not custom, so it is reused
    // the next time custom is chosen.
    if (customRange)
        m_customRange = customRange;
    m_preset = preset;
    refresh();
}

QCoro::Task<> FinancePage::pickCustomRange()
{
    const QDate today = m_clock->now().date();
    // The picker starts at the last picked range, or else at the first of the current month
    // through today.
    const DateRangeChoice initial = m_customRange
        ? DateRangeChoice {m_customRange->start, m_customRange->end}
        : DateRangeChoice {QDate(today.year(), today.month(), 1), today};
    // The QPointer becomes null if the page is destroyed while the picker is open, so nothing
    // touches `this` after the await in that case.
    QPointer<FinancePage> self(this);
    // Built before it is awaited: g++ 12 may destroy a temporary of an awaited expression twice.
    QCoro::Task<std::optional<DateRangeChoice>> picking =
        pickDateRange(window(), QStringLiteral("Свой период"), initial, earliestPickable,
                      QDate(today.year() + 10, 12, 31));
    const std::optional<DateRangeChoice> chosen = co_await std::move(picking);
    if (!self || !chosen)
        co_return; // cancelled: the period stays as it was
    // Goes through choosePeriod, so the range is both stored and shown.
    choosePeriod(FinancePeriodPreset::custom, FinanceDateRange {chosen->start, chosen->end});
}

QCoro::Task<> FinancePage::saveReport()
{
    if (m_reportRunning)
        co_return; // a second press while the first report is on its way
    // Set before the first await, so a press during the save dialog is ignored as well.
    m_reportRunning = true;
    QPointer<FinancePage> self(this);
    // The report shows what the page shows now: this snapshot, range and summary.
    const std::shared_ptr<const TutorWorkspace> workspace = m_workspace;
    const FinanceDateRange range = m_range;
    const FinanceSummary summary = m_summary;
    // The proposed file name comes from the captured range, the same range the report covers.
    QCoro::Task<std::optional<QString>> asking = showSaveFileDialog(
        financeReportFileName(range), QStringLiteral("PDF Document (*.pdf)|*.pdf"), window());
    const std::optional<QString> path = co_await std::move(asking);
    // Once the page is gone, none of its members may be touched.
    if (!self)
        co_return;
    // Cancelling the dialog only clears the flag; the button was never made busy.
    if (!path) {
        m_reportRunning = false;
        co_return;
    }
    // The button is disabled and shows the wait only now, since the build is the slow part.
    setReportBusy(true);
    // The worker reads only the immutable snapshot and its own copies.
    std::function<QString()> work = [service = FinanceReportService(documentsFolder(), m_clock),
                                     target = *path, range, summary, workspace] {
        return service.buildReport(target, range, summary, *workspace);
    };
    // `written` stays empty unless the build returns a path. An Error thrown by the runner or by
    // the build is caught, and its message is kept for the snack bar.
    QString written;
    QString failure;
    try {
        // m_reportRunner decides where `work` runs; the page only awaits the written path.
        QCoro::Task<QString> building = m_reportRunner(std::move(work));
        written = co_await std::move(building);
    } catch (const Error &error) {
        failure = error.message();
    }
    // The page may have been destroyed while the report was being built.
    if (!self)
        co_return;
    setReportBusy(false);
    m_reportRunning = false;
    // An empty path selects the failure branch; a non-empty one is announced together with the
    // file.
    if (written.isEmpty())
        SnackBar::show(this, failure, snackMs);
    else
        announceSavedFile(this, QStringLiteral("PDF сохранен: ") + written, written);
}

void FinancePage::setReportBusy(bool busy)
{
    // A call with false undoes all three changes, so the busy and idle calls must come in pairs.
    m_report->setEnabled(!busy);
    m_report->setText(busy ? QStringLiteral("PDF…") : QStringLiteral("PDF"));
    m_report->setProperty("busy", busy);
}

void FinancePage::addPayment()
{
    // The callbacks capture this reference rather than `this`, so they do not refer to the page,
    // which may be destroyed while a dialog is open.
    WorkspaceController &controller = m_controller;
    AddPaymentInputs inputs;
    // The dialog receives the snapshot taken at the moment it is opened.
    inputs.workspace = controller.workspace();
    inputs.clock = m_clock;
    inputs.addPayment = storingPayments(controller);
    // The dialogs belong to the window: they outlive the page if the page goes meanwhile.
    showingErrors(window(), showAddPaymentDialog(window(), std::move(inputs)));
}

void FinancePage::editPayment(const QString &paymentId)
{
    // The snapshot pointer is held while the payment is searched and copied, which keeps the found
    // pointer valid.
    const std::shared_ptr<const TutorWorkspace> workspace = m_controller.workspace();
    const Payment *payment = findPayment(*workspace, paymentId);
    // An id that is not in the snapshot opens nothing.
    if (!payment)
        return;
    WorkspaceController &controller = m_controller;
    EditPaymentInputs inputs;
    inputs.workspace = workspace;
    // The dialog gets its own copy of the payment.
    inputs.payment = *payment;
    // Every edited field is passed on, so the controller writes the whole payment at once.
    inputs.updatePayment = [&controller](const EditedPayment &edited) {
        controller.updatePayment(edited.paymentId, edited.studentId, edited.amount, edited.paidAt,
                                 edited.purpose, edited.payerType);
    };
    showingErrors(window(), showEditPaymentDialog(window(), std::move(inputs)));
}

void FinancePage::addExpense()
{
    WorkspaceController &controller = m_controller;
    ExpenseDialogInputs inputs;
    inputs.clock = m_clock;
    // The callback forwards the four draft values to the controller.
    inputs.save = [&controller](const ExpenseDraftValues &values) {
        controller.addExpense(values.amount, values.spentAt, values.category, values.comment);
    };
    showingErrors(window(), showExpenseDialog(window(), std::move(inputs)));
}

void FinancePage::editExpense(const QString &expenseId)
{
    const Expense *expense = findExpense(*m_controller.workspace(), expenseId);
    // An id that is not in the workspace opens nothing.
    if (!expense)
        return;
    WorkspaceController &controller = m_controller;
    ExpenseDialogInputs inputs;
    inputs.clock = m_clock;
    inputs.expense = *expense;
    // The id is captured by value, so the callback always updates the expense the dialog was
    // opened for.
    inputs.save = [&controller, expenseId](const ExpenseDraftValues &values) {
        controller.updateExpense(expenseId, values.amount, values.spentAt, values.category,
                                 values.comment);
    };
    showingErrors(window(), showExpenseDialog(window(), std::move(inputs)));
}

// The id is taken by value because the coroutine keeps using it after the await, when a caller's
// argument might be gone.
QCoro::Task<> FinancePage::archiveExpense(QString expenseId)
{
    QPointer<FinancePage> self(this);
    QCoro::Task<bool> asking = confirmAction(
        window(), QStringLiteral("finance-archive-expense"), QStringLiteral("Архивировать расход?"),
        QStringLiteral("Он исчезнет из списка и финансовых расчётов."),
        QStringLiteral("Архивировать"));
    const bool confirmed = co_await std::move(asking);
    // Nothing happens if the dialog is cancelled or the page was destroyed meanwhile.
    if (!self || !confirmed)
        co_return;
    try {
        // Success shows no message; the controller's change signal refreshes the list.
        m_controller.archiveExpense(expenseId);
    } catch (const Error &error) {
        SnackBar::show(this, error.message(), snackMs);
    }
}

void FinancePage::editTaxSettings()
{
    WorkspaceController &controller = m_controller;
    // The dialog starts from the current tax settings, and its callback stores the edited ones
    // through the controller.
    showingErrors(window(),
                  showTaxSettingsDialog(window(), controller.workspace()->taxSettings(),
                                        [&controller](const TaxSettings &settings) {
                                            controller.updateTaxSettings(settings);
                                        }));
}

} // namespace kalinor
