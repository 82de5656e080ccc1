/*
 * Collects a student, a service, a period, weekdays with their times, a duration, a topic and a
 * discount, turns them into a series draft, and previews each lesson that draft yields along with
 * its conflicts against the workspace. Every edit goes through changed(). It drops the left-out
 * dates and the conflict confirmation, refreshes the form and footer at once, and schedules one
 * recompute on a zero-delay timer. recompute regenerates the occurrences, feeds the preview and
 * re-arranges the body. Saving runs any pending recompute, asks for a second press when the
 * preview reports conflicts, then hands the draft with its exclusions to the caller's
 * createSeries.
 */
#include "lesson_series_dialog.h"

#include "domain/errors.h"
#include "domain/formatters.h"
#include "domain/lesson_series_service.h"
#include "domain/lesson_service_selection.h"
#include "lesson_series_body.h"
#include "lesson_series_preview.h"
#include "lesson_series_weekdays.h"
#include "ui/kit/announcements.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/icons.h"
#include "ui/kit/info_card.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/select_field.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "ui/students/quick_student_dialog.h"
#include "ui/students/student_search_field.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace kalinor {

namespace {

// The discount box's items 0, 1 and 2 map to none, percent and fixed in onDiscountChoiceChanged.
enum class SeriesDiscountChoice { none, percent, fixed };

// dialogWidth goes to DialogFrame; dialogHeight is used only as the amount subtracted from the
// parent window's height in the constructor's limitHeight call.
constexpr int dialogWidth = 1040;
constexpr int dialogHeight = 700;
// Both date buttons accept days only between these bounds.
const QDate firstPickableDay(2020, 1, 1);
const QDate lastPickableDay(2035, 1, 1);

// A whole number typed into a field (surrounding blanks allowed), or none.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    // toLongLong fails on empty, non-digit or out-of-range text, so "" and "12a" give none while "
    // 45 " gives 45; "-5" parses, and callers reject it themselves.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// "2000 ₽/час" for an hourly rule, "1800 ₽ за занятие" for a fixed one.
QString priceRuleLabel(const LessonPriceRule &rule)
{
    return QString::number(rule.amount)
        + (rule.mode == LessonPricingMode::hourly ? QStringLiteral(" ₽/час")
                                                  : QStringLiteral(" ₽ за занятие"));
}

} // namespace

// The dialog with its state; the widgets are the state of the text fields.
class LessonSeriesDialog : public DialogFrame
{
public:
    LessonSeriesDialog(LessonSeriesDialogInputs inputs, QWidget *parent);
    ~LessonSeriesDialog() override;

private:
    // The parts of the form, top to bottom.
    QWidget *buildForm();
    QWidget *buildNoServicesCard(QWidget *parent);
    void buildFooter();
    void rebuildDiscountField();

    // Recomputed from the workspace for the current m_studentId on every call, so refreshForm,
    // selectedOption and onServiceChosen all index the same list in the same order.
    QList<LessonServiceOption> options() const;
    std::optional<LessonServiceOption> selectedOption() const;
    std::optional<LessonSeriesDraft> buildDraft(bool includeExclusions = false) const;
    QList<LessonOccurrenceDraft> occurrences() const;

    // Every change of the form: the confirmation and the left-out dates go, the preview follows.
    void resetPreviewConfirmation();
    void changed();
    void recompute();
    void refreshForm();
    void refreshFooter();
    void setError(const QString &error);

    void selectFirstService();
    void onStudentSelected(const Student &student);
    void onStudentTextEdited();
    void onServiceChosen(int index);
    void onStartPicked(QDate date);
    void onEndPicked(QDate date);
    void onDiscountChoiceChanged(int index);
    void onPreviewToggled(const QDateTime &start);
    void save();
    QCoro::Task<> createStudent(QString query);
    void adoptCreatedStudent(const QString &id, const QuickStudentDraft &draft);

    // m_serviceNames maps a student id to the names of the non-archived services linked to that
    // student, for the search field; m_excluded holds preview starts the user left out and is
    // cleared by every form change.
    LessonSeriesDialogInputs m_inputs;
    QList<Student> m_students;
    QHash<QString, QStringList> m_serviceNames;
    std::optional<QString> m_studentId;
    std::optional<QString> m_serviceId;
    QDate m_startsOn;
    QDate m_endsOn;
    QSet<QDateTime> m_excluded;
    SeriesDiscountChoice m_discountChoice = SeriesDiscountChoice::none;
    // m_confirmed is set by a save press that meets conflicts; m_saving is true only while
    // createSeries runs and disables the buttons.
    bool m_confirmed = false;
    bool m_saving = false;

    StudentSearchField *m_search = nullptr;
    SelectField *m_service = nullptr;
    QWidget *m_noServices = nullptr;
    DateButton *m_start = nullptr;
    DateButton *m_end = nullptr;
    LessonSeriesWeekdays *m_weekdays = nullptr;
    TextField *m_duration = nullptr;
    TextField *m_topic = nullptr;
    QLabel *m_price = nullptr;
    SelectField *m_discountBox = nullptr;
    QWidget *m_discountSlot = nullptr;
    TextField *m_discountValue = nullptr;
    LessonSeriesPreview *m_preview = nullptr;
    LessonSeriesBody *m_body = nullptr;
    QLabel *m_errorLine = nullptr;
    QLabel *m_confirmLine = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    // Zero-interval single shot: start() while it is pending restarts it, so many edits in one
    // pass of the event loop end in a single recompute.
    QTimer m_recompute;
};

// The order matters: buildForm creates m_search, m_discountBox and the other fields that the later
// steps dereference, so it must run before the tab setup, the footer and the initial selection.
LessonSeriesDialog::LessonSeriesDialog(LessonSeriesDialogInputs inputs, QWidget *parent)
    : DialogFrame(QStringLiteral("Серия занятий"), dialogWidth, parent,
                  QStringLiteral("Выберите ученика, предмет, дни недели и проверьте все даты до "
                                 "сохранения."))
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("lesson-series-dialog"));
    // A missing workspace becomes an empty one, so every later *m_inputs.workspace has something
    // to read.
    if (!m_inputs.workspace)
        m_inputs.workspace = std::make_shared<const TutorWorkspace>();
    if (!m_inputs.clock)
        m_inputs.clock = systemClock();
    const TutorWorkspace &workspace = *m_inputs.workspace;

    // Archived students are left out of the search; stable_sort orders by full name and keeps the
    // workspace order among equal names.
    for (const Student &student : workspace.students()) {
        if (!student.isArchived())
            m_students.append(student);
    }
    std::stable_sort(m_students.begin(), m_students.end(), [](const Student &a, const Student &b) {
        return a.fullName() < b.fullName();
    });
    // The pointers point into the workspace held by m_inputs, and the hash lives only in this
    // constructor.
    QHash<QString, const TeachingService *> services;
    for (const TeachingService &service : workspace.services())
        services.insert(service.id, &service);
    for (const StudentService &terms : workspace.studentServices()) {
        // value() gives null for an unknown service id, so links to missing or archived services
        // add no name.
        const TeachingService *service = services.value(terms.serviceId);
        if (service && !service->isArchived)
            m_serviceNames[terms.studentId].append(service->name);
    }
    const auto initial = m_inputs.initialStudentId;
    // The initial student is kept only if it is among the non-archived students; otherwise the
    // dialog starts with no student.
    if (initial && std::any_of(m_students.cbegin(), m_students.cend(), [&](const Student &s) {
            return s.id == *initial;
        }))
        m_studentId = initial;
    m_startsOn = m_inputs.date;
    // The end is thirty days after the clock's today, not after the start date: today 10 March
    // gives 9 April.
    m_endsOn = m_inputs.clock->now().date().addDays(30);

    m_preview = new LessonSeriesPreview;
    connect(m_preview, &LessonSeriesPreview::toggled, this,
            [this](const QDateTime &start) { onPreviewToggled(start); });
    m_body = new LessonSeriesBody(buildForm(), m_preview);
    // The preview follows the discount box in the tab order until rebuildDiscountField puts a
    // value field between them.
    m_preview->setTabPredecessor(m_discountBox);
    body()->addWidget(m_body);
    // The frame's width is known now; the body follows any later change of it.
    const QMargins margins = layout()->contentsMargins() + body()->contentsMargins();
    m_body->arrange(width() - margins.left() - margins.right()
                    >= LessonSeriesBody::sideBySideWidth);
    buildFooter();

    // No taller than 700 where the window has the room.
    if (parent)
        limitHeight(std::max(48, parent->window()->height() - dialogHeight));

    m_recompute.setSingleShot(true);
    m_recompute.setInterval(0);
    connect(&m_recompute, &QTimer::timeout, this, [this] { recompute(); });

    {
        // Blocked so setting the initial student doesn't run onStudentSelected or
        // onStudentTextEdited; the constructor picks the service itself next.
        const QSignalBlocker blocker(m_search);
        m_search->setSelectedStudent(m_studentId);
    }
    selectFirstService();
    refreshForm();
    // Called directly so the first preview exists before the dialog shows, without waiting for the
    // timer.
    recompute();
}

LessonSeriesDialog::~LessonSeriesDialog()
{
    // The widgets outlive the state by a moment: nothing they emit while going may reach it.
    const auto children = findChildren<QObject *>();
    // Lambdas connected with this as context count as connections to this, so they are cut as
    // well.
    for (QObject *child : children)
        disconnect(child, nullptr, this, nullptr);
}

QWidget *LessonSeriesDialog::buildForm()
{
    // Returned without a parent; LessonSeriesBody adopts it and moves it between its layouts.
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("series-form"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(14);

    m_search = new StudentSearchField(QStringLiteral("series-student-search"), m_students,
                                      m_serviceNames, form);
    if (m_inputs.createStudent)
        m_search->setCreateAction([this](const QString &query) { createStudent(query); });
    connect(m_search, &StudentSearchField::studentSelected, this,
            [this](const Student &student) { onStudentSelected(student); });
    // Any typing in the search field drops the chosen student via onStudentTextEdited.
    connect(m_search, &StudentSearchField::textEdited, this,
            [this](const QString &) { onStudentTextEdited(); });
    column->addWidget(m_search);

    m_service = new SelectField(QStringLiteral("Предмет или услуга"), form);
    m_service->setObjectName(QStringLiteral("series-service"));
    m_service->setPlaceholderText(QStringLiteral("Не выбрано"));
    connect(m_service, &SelectField::currentIndexChanged, this,
            [this](int index) { onServiceChosen(index); });
    column->addWidget(m_service);
    // Shown instead of the service select whenever the student has no service options; refreshForm
    // toggles the two.
    m_noServices = buildNoServicesCard(form);
    column->addWidget(m_noServices);

    auto *dates = new FlowRow(12, 12, form);
    m_start = new DateButton(m_startsOn, firstPickableDay, lastPickableDay);
    m_start->setObjectName(QStringLiteral("series-start-date"));
    connect(m_start, &DateButton::dateChanged, this, [this](QDate date) { onStartPicked(date); });
    dates->addWidget(m_start);
    m_end = new DateButton(m_endsOn, firstPickableDay, lastPickableDay);
    m_end->setObjectName(QStringLiteral("series-end-date"));
    connect(m_end, &DateButton::dateChanged, this, [this](QDate date) { onEndPicked(date); });
    dates->addWidget(m_end);
    column->addWidget(dates);

    m_weekdays = new LessonSeriesWeekdays(form);
    connect(m_weekdays, &LessonSeriesWeekdays::changed, this, [this] { changed(); });
    column->addWidget(m_weekdays);

    m_duration = new TextField(QStringLiteral("Длительность"), {}, QStringLiteral("мин"), form);
    m_duration->edit()->setObjectName(QStringLiteral("series-duration"));
    m_duration->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    // The digits hint only affects input methods; wholeNumber decides what counts as a duration.
    connect(m_duration->edit(), &QLineEdit::textEdited, this, [this] { changed(); });
    column->addWidget(m_duration);

    m_topic = new TextField(QStringLiteral("Тема по умолчанию"), {}, {}, form);
    m_topic->edit()->setObjectName(QStringLiteral("series-topic"));
    connect(m_topic->edit(), &QLineEdit::textEdited, this, [this] { changed(); });
    column->addWidget(m_topic);

    m_price = roleLabel({}, "strong", form);
    m_price->setObjectName(QStringLiteral("series-price"));
    column->addWidget(m_price);

    m_discountBox = new SelectField(QStringLiteral("Скидка"), form);
    m_discountBox->setObjectName(QStringLiteral("series-discount-choice"));
    // The item order must match the index mapping in onDiscountChoiceChanged.
    m_discountBox->addItems(
        {QStringLiteral("Без скидки"), QStringLiteral("Процент"), QStringLiteral("Сумма")});
    m_discountBox->setCurrentIndex(0);
    connect(m_discountBox, &SelectField::currentIndexChanged, this,
            [this](int index) { onDiscountChoiceChanged(index); });
    column->addWidget(m_discountBox);
    // Holds the value field that rebuildDiscountField recreates for each discount choice; hidden
    // when there is no discount.
    m_discountSlot = new QWidget(form);
    auto *slotColumn = new QVBoxLayout(m_discountSlot);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    m_discountSlot->hide();
    column->addWidget(m_discountSlot);
    // Keeps the fields at the top when the form is taller than its content.
    column->addStretch(1);
    return form;
}

QWidget *LessonSeriesDialog::buildNoServicesCard(QWidget *parent)
{
    auto *card = new InfoCard(16, parent);
    card->setObjectName(QStringLiteral("series-no-services"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *icon = new QLabel(card);
    icon->setPixmap(materialPixmap(QStringLiteral("school"), Theme::palette().primary, 28));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(roleLabel(QStringLiteral("Сначала добавьте услугу"), "strong", card));
    auto *subtitle =
        roleLabel(QStringLiteral("Укажите предмет, цену и длительность."), "subtitle", card);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    if (m_inputs.openServices) {
        auto *open = textButton(QStringLiteral("Открыть услуги"), {}, card);
        open->setObjectName(QStringLiteral("series-open-services"));
        open->setAutoDefault(false);
        // The services page lies under this dialog: the dialog goes first.
        connect(open, &QPushButton::clicked, this, [this] {
            // The callback is copied before reject(), so the call no longer reads m_inputs after
            // the dialog has closed.
            const auto openServices = m_inputs.openServices;
            reject();
            openServices();
        });
        texts->addWidget(open, 0, Qt::AlignLeft);
    }
    row->addLayout(texts, 1);
    card->hide();
    return card;
}

void LessonSeriesDialog::buildFooter()
{
    // The frame's layout is taken to be a vertical box; both lines go just above the footer.
    auto *frameColumn = static_cast<QVBoxLayout *>(layout());
    const int footerIndex = frameColumn->indexOf(footer());
    m_errorLine = roleLabel({}, "error", this);
    m_errorLine->setObjectName(QStringLiteral("series-error"));
    m_errorLine->setWordWrap(true);
    m_errorLine->hide();
    m_confirmLine = roleLabel(
        QStringLiteral("Есть пересечения. Нажмите ещё раз для подтверждения."), "strong", this);
    m_confirmLine->setObjectName(QStringLiteral("series-confirm-conflicts"));
    m_confirmLine->setWordWrap(true);
    m_confirmLine->hide();
    frameColumn->insertWidget(footerIndex, m_confirmLine);
    // Inserted at the same index after the confirm line, so the order is error line, confirm line,
    // footer.
    frameColumn->insertWidget(footerIndex, m_errorLine);

    m_cancel = textButton(QStringLiteral("Отмена"), {}, this);
    m_cancel->setObjectName(QStringLiteral("series-cancel"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The "0" is replaced by refreshFooter with the selected count.
    m_save = filledButton(QStringLiteral("Создать 0 занятия"), {}, this);
    m_save->setObjectName(QStringLiteral("series-save"));
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // Cancel is at least 120 wide and Save twice the unit: a cancel hint of 96 gives 120 and 240.
    const int unit = std::max(m_cancel->sizeHint().width(), 120);
    m_cancel->setMinimumWidth(unit);
    m_save->setMinimumWidth(2 * unit);
    footer()->addWidget(m_cancel);
    footer()->addWidget(m_save);
}

void LessonSeriesDialog::rebuildDiscountField()
{
    // The old field goes on every change of choice, so a value typed for percent does not carry
    // over to a fixed sum.
    delete m_discountValue;
    m_discountValue = nullptr;
    if (m_discountChoice == SeriesDiscountChoice::none) {
        m_discountSlot->hide();
        m_preview->setTabPredecessor(m_discountBox);
        return;
    }
    m_discountValue = new TextField(m_discountChoice == SeriesDiscountChoice::percent
                                        ? QStringLiteral("Скидка, %")
                                        : QStringLiteral("Скидка, ₽"),
                                    {}, {}, m_discountSlot);
    m_discountValue->edit()->setObjectName(QStringLiteral("series-discount-value"));
    m_discountValue->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(m_discountValue->edit(), &QLineEdit::textEdited, this, [this] { changed(); });
    m_discountSlot->layout()->addWidget(m_discountValue);
    // Puts the new field between the discount box and the preview in the tab chain.
    setTabOrder(m_discountBox, m_discountValue->edit());
    m_preview->setTabPredecessor(m_discountValue->edit());
    m_discountSlot->show();
}

QList<LessonServiceOption> LessonSeriesDialog::options() const
{
    return lessonServiceOptions(*m_inputs.workspace, m_studentId);
}

std::optional<LessonServiceOption> LessonSeriesDialog::selectedOption() const
{
    // Gives an option only when both ids are set and the service is still offered to the current
    // student; after a student change, an old service id yields none.
    if (!m_studentId || !m_serviceId)
        return std::nullopt;
    for (const LessonServiceOption &option : options()) {
        if (option.service.id == *m_serviceId)
            return option;
    }
    return std::nullopt;
}

std::optional<LessonSeriesDraft> LessonSeriesDialog::buildDraft(bool includeExclusions) const
{
    const std::optional<LessonServiceOption> option = selectedOption();
    const std::optional<qint64> duration = wholeNumber(m_duration->text());
    // No draft without a service, a positive duration and at least one weekday; a weekday without
    // a time or an invalid discount also gives none below.
    if (!option || !duration || *duration <= 0 || m_weekdays->weekdays().isEmpty())
        return std::nullopt;
    LessonSeriesDraft draft;
    draft.studentId = *m_studentId;
    draft.serviceId = *m_serviceId;
    draft.startsOn = m_startsOn;
    draft.endsOn = m_endsOn;
    draft.durationMinutes = *duration;
    draft.topic = m_topic->text();
    for (const int weekday : m_weekdays->weekdays()) {
        const std::optional<QTime> time = m_weekdays->time(weekday);
        if (!time)
            return std::nullopt;
        // Slots hold minutes from midnight: 17:30 gives 17 * 60 + 30 = 1050.
        draft.slots.append({weekday, time->hour() * 60 + time->minute()});
    }
    draft.priceRule = option->priceRule();
    if (m_discountChoice == SeriesDiscountChoice::none) {
        // With no discount chosen, the option's own default discount applies.
        draft.discount = option->defaultDiscount();
    } else {
        const std::optional<qint64> value =
            m_discountValue ? wholeNumber(m_discountValue->text()) : std::nullopt;
        // Zero is accepted; negative or unparsable text is not.
        if (!value || *value < 0)
            return std::nullopt;
        draft.discount = LessonDiscount {m_discountChoice == SeriesDiscountChoice::percent
                                             ? LessonDiscountType::percent
                                             : LessonDiscountType::fixed,
                                         *value};
    }
    if (includeExclusions)
        draft.excludedStarts = m_excluded;
    return draft;
}

QList<LessonOccurrenceDraft> LessonSeriesDialog::occurrences() const
{
    // Built without exclusions, so the preview lists every date and marks left-out ones from
    // m_excluded passed to it separately.
    const std::optional<LessonSeriesDraft> draft = buildDraft();
    if (!draft)
        return {};
    try {
        return generateLessonOccurrences(*draft);
    } catch (const std::exception &) {
        // A period the generator refuses, or too many lessons: nothing to preview.
        return {};
    }
}

void LessonSeriesDialog::resetPreviewConfirmation()
{
    m_confirmed = false;
    m_excluded.clear();
}

void LessonSeriesDialog::changed()
{
    resetPreviewConfirmation();
    refreshForm();
    refreshFooter();
    // Bursts of typing are gathered into one recomputation once the events are through.
    m_recompute.start();
}

// Stopping the timer lets a direct call from save cancel the pending one.
void LessonSeriesDialog::recompute()
{
    m_recompute.stop();
    QList<LessonOccurrenceDraft> lessons = occurrences();
    QList<bool> conflicts = seriesConflicts(lessons, *m_inputs.workspace);
    m_preview->setLessons(std::move(lessons), std::move(conflicts), m_excluded);
    // Re-arranges in the current mode so the preview's height follows whether it now lists
    // lessons.
    m_body->arrange(m_body->sideBySide());
    refreshFooter();
}

void LessonSeriesDialog::refreshForm()
{
    const QList<LessonServiceOption> available = options();
    const std::optional<LessonServiceOption> option = selectedOption();
    {
        // Blocked so filling and selecting items doesn't re-enter onServiceChosen.
        const QSignalBlocker blocker(m_service);
        QStringList ids;
        for (const LessonServiceOption &item : available)
            ids.append(item.service.id);
        QStringList shown;
        for (int i = 0; i < m_service->count(); ++i)
            shown.append(m_service->itemData(i).toString());
        // The items are rebuilt only when the offered ids differ from those shown, so an unchanged
        // list is left alone.
        if (ids != shown) {
            m_service->clear();
            for (const LessonServiceOption &item : available)
                m_service->addItem(item.service.name, item.service.id);
        }
        // -1 clears the selection when no service is chosen, showing the placeholder.
        m_service->setCurrentIndex(option ? int(ids.indexOf(option->service.id)) : -1);
    }
    m_service->setVisible(!available.isEmpty());
    m_noServices->setVisible(available.isEmpty());

    m_start->setText(QStringLiteral("С ") + dateText(m_startsOn));
    m_start->setAccessibleName(m_start->text());
    m_end->setText(QStringLiteral("По ") + dateText(m_endsOn));
    m_end->setAccessibleName(m_end->text());

    m_price->setVisible(option.has_value());
    if (option)
        m_price->setText(QStringLiteral("Цена: ") + priceRuleLabel(option->priceRule()));
}

void LessonSeriesDialog::refreshFooter()
{
    const qsizetype selected = m_preview->selectedCount();
    m_save->setText(QStringLiteral("Создать ") + QString::number(selected)
                    + QStringLiteral(" занятия"));
    // Save needs at least one selected lesson and no save in progress.
    m_save->setEnabled(!m_saving && selected >= 1);
    m_cancel->setEnabled(!m_saving);
    closeButton()->setEnabled(!m_saving);
    // Acts only when visibility differs from m_confirmed, so the announcement is made once per
    // switch to confirmed.
    if (m_confirmLine->isHidden() == m_confirmed) {
        m_confirmLine->setVisible(m_confirmed);
        if (m_confirmed)
            announce(m_confirmLine, m_confirmLine->text());
    }
}

void LessonSeriesDialog::setError(const QString &error)
{
    m_errorLine->setText(error);
    // An empty message hides the line.
    m_errorLine->setVisible(!error.isEmpty());
    announce(m_errorLine, error);
}

void LessonSeriesDialog::selectFirstService()
{
    const std::optional<LessonServiceOption> chosen = defaultLessonServiceOption(options());
    m_serviceId = chosen ? std::optional(chosen->service.id) : std::nullopt;
    // The duration field takes the chosen service's default, or empties when there is none.
    m_duration->setText(chosen ? QString::number(chosen->service.defaultDurationMinutes)
                               : QString());
}

void LessonSeriesDialog::onStudentSelected(const Student &student)
{
    m_studentId = student.id;
    selectFirstService();
    changed();
}

void LessonSeriesDialog::onStudentTextEdited()
{
    // Only the first edit after a selection clears the student and resets the form; later
    // keystrokes do nothing.
    if (!m_studentId)
        return;
    m_studentId.reset();
    changed();
}

void LessonSeriesDialog::onServiceChosen(int index)
{
    const QList<LessonServiceOption> available = options();
    // Ignores -1 and stale indexes, such as those from a cleared select.
    if (index < 0 || index >= available.size())
        return;
    m_serviceId = available[index].service.id;
    m_duration->setText(QString::number(available[index].service.defaultDurationMinutes));
    changed();
}

void LessonSeriesDialog::onStartPicked(QDate date)
{
    m_startsOn = date;
    // A start after the end pulls the end along: picking 20 May with the end on 10 May sets both
    // to 20 May.
    if (m_endsOn < date) {
        m_endsOn = date;
        m_end->setDate(date);
    }
    changed();
}

void LessonSeriesDialog::onEndPicked(QDate date)
{
    m_endsOn = date;
    changed();
}

void LessonSeriesDialog::onDiscountChoiceChanged(int index)
{
    m_discountChoice = index == 1 ? SeriesDiscountChoice::percent
        : index == 2              ? SeriesDiscountChoice::fixed
                                  : SeriesDiscountChoice::none;
    rebuildDiscountField();
    changed();
}

void LessonSeriesDialog::onPreviewToggled(const QDateTime &start)
{
    // Toggles the start: removed if present, added otherwise.
    if (!m_excluded.remove(start))
        m_excluded.insert(start);
    // changed() is not called, so the other exclusions survive; the confirmation still resets
    // because the selection changed.
    m_confirmed = false;
    m_preview->setExcluded(m_excluded);
    refreshFooter();
}

void LessonSeriesDialog::save()
{
    if (m_saving)
        return;
    // Makes the conflict count and selection reflect the latest edits before they are judged.
    if (m_recompute.isActive())
        recompute();
    // The first press with conflicts only shows the confirmation; a second press with no change in
    // between goes on to save.
    if (m_preview->conflictCount() >= 1 && !m_confirmed) {
        m_confirmed = true;
        refreshFooter();
        return;
    }
    // Only the saved draft carries the left-out starts.
    const std::optional<LessonSeriesDraft> draft = buildDraft(true);
    if (!draft) {
        setError(QStringLiteral("Проверьте поля серии"));
        return;
    }
    m_saving = true;
    setError({});
    refreshForm();
    refreshFooter();
    LessonSeriesMutationResult result;
    try {
        result = m_inputs.createSeries(*draft);
    } catch (const Error &error) {
        m_saving = false;
        setError(error.message());
        refreshForm();
        refreshFooter();
        return;
    }
    m_saving = false;
    // Lessons were saved, but the dialog stays open to report how many notifications failed.
    if (!result.failedNotificationLessonIds.isEmpty()) {
        setError(QStringLiteral("Занятия сохранены, но ")
                 + QString::number(result.failedNotificationLessonIds.size())
                 + QStringLiteral(" уведомлений не создано"));
        refreshForm();
        refreshFooter();
        return;
    }
    accept();
}

QCoro::Task<> LessonSeriesDialog::createStudent(QString query)
{
    // The dialog may close while the quick student dialog is up; the guard is checked before
    // touching members.
    const QPointer<LessonSeriesDialog> guard(this);
    const std::optional<QuickStudentDraft> draft = co_await showQuickStudentDialog(this, query);
    if (!draft || !guard || !guard->isVisible())
        co_return;
    QString id;
    try {
        id = m_inputs.createStudent(*draft);
    } catch (const Error &) {
        // The search keeps its text and the dialog stays as it was.
        SnackBar::show(this, QStringLiteral("Не удалось создать ученика"), 4000);
        co_return;
    }
    adoptCreatedStudent(id, *draft);
}

void LessonSeriesDialog::adoptCreatedStudent(const QString &id, const QuickStudentDraft &draft)
{
    const Student student = draft.student(id);
    // The new student joins the list, which is re-sorted by name just like in the constructor.
    m_students.append(student);
    std::stable_sort(m_students.begin(), m_students.end(), [](const Student &a, const Student &b) {
        return a.fullName() < b.fullName();
    });
    {
        // Blocked so updating the search doesn't emit textEdited and clear the student;
        // onStudentSelected then applies the choice once.
        const QSignalBlocker blocker(m_search);
        m_search->setStudents(m_students);
        m_search->setSelectedStudent(id);
    }
    onStudentSelected(student);
}

QCoro::Task<> showLessonSeriesDialog(QWidget *parent, LessonSeriesDialogInputs inputs)
{
    auto *dialog = new LessonSeriesDialog(std::move(inputs), parent);
    const QPointer<LessonSeriesDialog> guard(dialog);
    // open() returns at once; the coroutine waits for finished, then schedules deletion if the
    // dialog still exists.
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
    if (guard)
        guard->deleteLater();
}

} // namespace kalinor
