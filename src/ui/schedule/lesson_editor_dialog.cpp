/*
 * Builds and runs the full-screen modal form that creates one lesson: student, service, date and
 * time, duration, discount, final price and topic, with a warning card for lessons that overlap.
 * All logic lives in LessonEditorDialog::State, which holds the user's raw choices, the values
 * derived from them and the widgets. derive() recomputes service options, discount, price
 * breakdown and conflicts from the raw input, and refresh() pushes that result back into the
 * widgets, so each edit handler updates its input, perhaps rewrites the duration or price text,
 * and ends with refresh(). Saving validates, asks for a second click when conflicts exist, then
 * hands a NewLesson to inputs.addLesson and accepts. Creating a student or a service runs as a
 * coroutine over the open dialog, guarded by a QPointer because the state dies with the dialog.
 */
#include "lesson_editor_dialog.h"

#include "domain/clock.h"
#include "domain/errors.h"
#include "domain/formatters.h"
#include "domain/lesson_series_service.h"
#include "domain/lesson_service_selection.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/icons.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/select_field.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "ui/kit/time_field.h"
#include "ui/services/service_editor_dialog.h"
#include "ui/students/quick_student_dialog.h"
#include "ui/students/student_search_field.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace kalinor {

namespace {

// Matches the discount selector's items by index: 0 uses the chosen service's own default
// discount, 1 a typed percentage, 2 a typed amount.
enum class DiscountChoice { defaultTerms, percent, fixed };

// Greatest width of the form content inside each CentredBand; a wider band puts the extra width
// into its side margins.
constexpr int contentMaxWidth = 760;
// Number of conflict lines built into the conflicts card; further conflicting lessons still count
// in derive() but are not listed.
constexpr int visibleConflicts = 3;

// A whole number typed into a field (surrounding blanks allowed), or none.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    // toLongLong fails on empty text, decimals or out-of-range values: " 45 " gives 45, while
    // "4.5" or "" gives none. Negative numbers pass, so callers check the range.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// A horizontal band of the dialog whose content is centred and at most 760 wide, with side
// padding of 32 in a window of at least 700 and 16 in a narrower one.
class CentredBand : public QWidget
{
public:
    // top and bottom stay fixed for the band's life; the side margins are recomputed on every
    // resize.
    CentredBand(int top, int bottom, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_outer(new QVBoxLayout(this))
        , m_content(new QWidget(this))
        , m_column(new QVBoxLayout(m_content))
        , m_top(top)
        , m_bottom(bottom)
    {
        m_column->setContentsMargins(0, 0, 0, 0);
        m_outer->addWidget(m_content);
        // Sets margins for the band's size at construction; resizeEvent sets them again once the
        // band is laid out inside the dialog.
        updatePadding();
    }

    // Callers put their rows here; the outer layout holds only the content widget, whose margins
    // do the centring.
    QVBoxLayout *column() const { return m_column; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        updatePadding();
    }

private:
    void updatePadding()
    {
        // The margins centre the content: at least the padding, and whatever the band has
        // beyond the content's greatest width.
        const int padding = window()->width() >= 700 ? 32 : 16;
        // Example: a band 1000 wide in a wide window gives max(32, (1000 - 760) / 2) = 120 on each
        // side, leaving 760 for content; a band 600 wide in a 650 window gives max(16, -80) = 16.
        const int side = std::max(padding, (width() - contentMaxWidth) / 2);
        m_outer->setContentsMargins(side, m_top, side, m_bottom);
    }

    QVBoxLayout *m_outer;
    QWidget *m_content;
    QVBoxLayout *m_column;
    int m_top;
    int m_bottom;
};

// One widget at a fixed width, so that a wrapping row places it at exactly that width.
class FixedWidthBox : public QWidget
{
public:
    // content may be null, as for the discount slot, which receives its field later through
    // layout()->addWidget.
    FixedWidthBox(QWidget *content, int width, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_width(width)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        if (content)
            column->addWidget(content);
        setFixedWidth(width);
    }

    // Both hints report the fixed width, so a row that places items by their hints gives this box
    // exactly that width; the height still follows the content.
    QSize sizeHint() const override { return {m_width, QWidget::sizeHint().height()}; }
    QSize minimumSizeHint() const override
    {
        return {m_width, QWidget::minimumSizeHint().height()};
    }

private:
    int m_width;
};

// A card with a thin outline in the given colours.
class OutlinedCard : public QWidget
{
public:
    OutlinedCard(const QColor &fill, const QColor &border, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_fill(fill)
        , m_border(border)
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_border, 1));
        painter.setBrush(m_fill);
        // The half-pixel inset keeps the 1-pixel pen inside the widget, so the rounded outline is
        // not clipped at the edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }

private:
    QColor m_fill;
    QColor m_border;
};

// Lets a wrapping row place its items again after one of them changed its size or visibility.
void relayout(FlowRow *row)
{
    // updateGeometry tells the parent layout about new hints; the resize event below, with the
    // same old and new size, makes the row itself go through its resize handling without any
    // change of size.
    row->updateGeometry();
    QResizeEvent event(row->size(), row->size());
    QCoreApplication::sendEvent(row, &event);
}

} // namespace

// Owned by the dialog through m_state; the widgets it points to belong to the dialog's widget tree
// and are destroyed just after it.
struct LessonEditorDialog::State
{
    // Used to parent widgets, as the context of every signal connection, and to accept or reject.
    LessonEditorDialog *dialog = nullptr;
    // Not fixed after construction: createService replaces the workspace with one that includes
    // the new service.
    LessonEditorInputs inputs;

    // Active students sorted by full name, plus any created in this dialog; this is the list the
    // search field offers.
    QList<Student> students;
    // Names of non-archived services with individual terms, keyed by student id, shown by the
    // search field next to each student.
    QHash<QString, QStringList> serviceNamesByStudent;
    // Set only by picking or creating a student; any typing in the search field clears it, so a
    // typed but unpicked name can never be saved.
    std::optional<QString> studentId;
    // Can survive a change of student; it becomes selectedOption only while it is among the
    // current student's options.
    std::optional<QString> serviceId;
    QDate selectedDate;
    DiscountChoice discountChoice = DiscountChoice::defaultTerms;
    // Set by typing in the price field; recalculatePrice clears it, so any later change of
    // service, duration or discount overwrites a hand-typed price.
    bool manualPrice = false;
    // Set by the first save that finds conflicts; every edit that can change student, service,
    // date, time or duration clears it, so the warning has to be seen again.
    bool conflictsAcknowledged = false;
    // True while inputs.createStudent runs; refresh() disables the search field for that time.
    bool creatingStudent = false;
    // True during addLesson: save() ignores further clicks and refresh() disables the close,
    // cancel and save buttons.
    bool saving = false;
    bool showErrors = false; // after the first failed save the errors follow every edit

    // Derived from the input above by derive().
    QList<LessonServiceOption> options;
    std::optional<LessonServiceOption> selectedOption;
    std::optional<LessonDiscount> discount;
    std::optional<LessonPriceBreakdown> breakdown;
    // Lessons of the workspace that overlap the chosen start and duration; empty when time or
    // duration is not valid.
    QList<Lesson> conflicts;

    QToolButton *closeButton = nullptr;
    StudentSearchField *search = nullptr;
    SelectField *serviceBox = nullptr;
    QWidget *noServicesCard = nullptr;
    DateButton *dateButton = nullptr;
    TimeField *timeField = nullptr;
    TextField *durationField = nullptr;
    FlowRow *timeRow = nullptr;
    SelectField *discountBox = nullptr;
    FixedWidthBox *discountSlot = nullptr;
    // Null under default terms; a new field replaces it each time the discount kind changes.
    TextField *discountField = nullptr;
    TextField *priceField = nullptr;
    FlowRow *priceRow = nullptr;
    QLabel *explanation = nullptr;
    TextField *topicField = nullptr;
    QWidget *conflictsCard = nullptr;
    // Always holds visibleConflicts labels, in card order.
    QList<QLabel *> conflictLines;
    QLabel *saveError = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *saveButton = nullptr;

    void build();
    QWidget *buildHeader();
    QWidget *buildBody();
    QWidget *buildFooter();
    QWidget *buildNoServicesCard();
    QWidget *buildConflictsCard();
    void rebuildDiscountField();

    // Empty while the time field does not hold a valid time.
    std::optional<QTime> time() const { return timeField->time(); }
    std::optional<qint64> duration() const;
    std::optional<qint64> price() const;
    QString studentName(const QString &id) const;

    void derive();
    void refresh();
    void refreshServiceBox();
    void refreshConflicts();
    bool validate();

    void chooseDefaultService();
    void recalculatePrice();
    void resetDiscount();

    void onStudentSelected(const Student &student);
    void onStudentTextEdited();
    void onServiceChosen(int index);
    void onDateChosen(QDate date);
    void onTimeEdited();
    void onDurationEdited();
    void onDiscountChoiceChanged(int index);
    void onDiscountValueEdited();
    void onPriceEdited();
    void save();

    QCoro::Task<> createStudent(QPointer<LessonEditorDialog> guard, QString query);
    QCoro::Task<> createService(QPointer<LessonEditorDialog> guard);
    void adoptCreatedStudent(const QString &id, const QuickStudentDraft &draft);
};

std::optional<qint64> LessonEditorDialog::State::duration() const
{
    const auto minutes = wholeNumber(durationField->text());
    // At least one minute: "0", a negative or non-numeric text gives none, which blocks pricing,
    // conflict search and saving.
    return minutes && *minutes >= 1 ? minutes : std::nullopt;
}

std::optional<qint64> LessonEditorDialog::State::price() const
{
    const auto amount = wholeNumber(priceField->text());
    // Zero is a valid price; a negative or non-numeric text gives none, which blocks saving.
    return amount && *amount >= 0 ? amount : std::nullopt;
}

QString LessonEditorDialog::State::studentName(const QString &id) const
{
    // The workspace is searched first and still contains archived students; the local list also
    // holds students created in this dialog. An unknown id gives an empty name.
    for (const Student &student : inputs.workspace->students()) {
        if (student.id == id)
            return student.fullName();
    }
    for (const Student &student : students) {
        if (student.id == id)
            return student.fullName();
    }
    return {};
}

void LessonEditorDialog::State::build()
{
    // Header, scrolling body, divider and footer are stacked without margins; only the body
    // scrolls, so the title and the buttons stay in view.
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildHeader());

    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The body's height follows its width (its rows wrap): with its height policy ignored the
    // scroll area asks for that height at the width there is, not for the height of every row
    // wrapped at the narrowest, and scrolls only when the form does not fit.
    QWidget *body = buildBody();
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto *divider = new QFrame(dialog);
    divider->setProperty("role", QStringLiteral("hdivider"));
    outer->addWidget(divider);
    outer->addWidget(buildFooter());
}

QWidget *LessonEditorDialog::State::buildHeader()
{
    auto *band = new CentredBand(20, 12);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *icon = new QLabel(band);
    icon->setPixmap(materialPixmap(QStringLiteral("event"), Theme::palette().primary, 28));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(roleLabel(QStringLiteral("Новое занятие"), "dialog-title", band));
    auto *subtitle = roleLabel(QStringLiteral("Ученик, услуга, время и стоимость на одном экране"),
                               "subtitle", band);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    closeButton = iconButton(QStringLiteral("close"), QStringLiteral("Закрыть"), band);
    closeButton->setObjectName(QStringLiteral("lesson-close"));
    // Closing rejects the dialog; refresh() disables this button while a save runs.
    QObject::connect(closeButton, &QToolButton::clicked, dialog, &QDialog::reject);
    row->addWidget(closeButton, 0, Qt::AlignTop);
    band->column()->addLayout(row);
    return band;
}

QWidget *LessonEditorDialog::State::buildBody()
{
    auto *band = new CentredBand(8, 24);
    QVBoxLayout *column = band->column();
    column->setSpacing(14);

    // The search field gets the lists as they are now; a student created later is passed in
    // through setStudents in adoptCreatedStudent.
    search = new StudentSearchField(QStringLiteral("lesson-student"), students,
                                    serviceNamesByStudent, band);
    // The create entry is offered only with a createStudent operation, since createStudent() calls
    // it without checking.
    if (inputs.createStudent) {
        search->setCreateAction([this](const QString &query) {
            // The task is not awaited; the QPointer lets the coroutine see whether the dialog has
            // gone before it touches the state.
            createStudent(QPointer<LessonEditorDialog>(dialog), query);
        });
    }
    // The dialog is the context of every connection, which is what the destructor relies on when
    // it cuts them.
    QObject::connect(search, &StudentSearchField::studentSelected, dialog,
                     [this](const Student &student) { onStudentSelected(student); });
    QObject::connect(search, &StudentSearchField::textEdited, dialog,
                     [this](const QString &) { onStudentTextEdited(); });
    column->addWidget(search);

    serviceBox = new SelectField(QStringLiteral("Предмет или услуга"), band);
    serviceBox->setObjectName(QStringLiteral("lesson-service"));
    serviceBox->setPlaceholderText(QStringLiteral("Не выбрано"));
    // refreshServiceBox blocks this signal while it refills or reselects, so onServiceChosen runs
    // only for the user's own choice.
    QObject::connect(serviceBox, &SelectField::currentIndexChanged, dialog,
                     [this](int index) { onServiceChosen(index); });
    column->addWidget(serviceBox);
    noServicesCard = buildNoServicesCard();
    column->addWidget(noServicesCard);

    column->addSpacing(6);
    column->addWidget(roleLabel(QStringLiteral("Дата и время"), "section", band));
    timeRow = new FlowRow(12, 12, band);
    auto *dateColumn = new QWidget;
    auto *dateLayout = new QVBoxLayout(dateColumn);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->setSpacing(4);
    dateLayout->addWidget(roleLabel(QStringLiteral("Дата"), "field-label", dateColumn));
    dateButton = new DateButton(selectedDate, QDate(2020, 1, 1), QDate(2035, 1, 1), dateColumn);
    dateButton->setObjectName(QStringLiteral("lesson-date"));
    dateButton->setLabel(QStringLiteral("Дата"));
    QObject::connect(dateButton, &DateButton::dateChanged, dialog,
                     [this](QDate date) { onDateChosen(date); });
    dateLayout->addWidget(dateButton);
    dateLayout->addStretch(1);
    // The widths 220, 160 and 180 let date, time and duration share one line when the band is wide
    // enough and wrap onto more lines otherwise.
    timeRow->addWidget(new FixedWidthBox(dateColumn, 220));
    timeField = new TimeField(QStringLiteral("Время"));
    timeField->edit()->setObjectName(QStringLiteral("lesson-time"));
    QObject::connect(timeField, &TimeField::timeEdited, dialog, [this] { onTimeEdited(); });
    timeRow->addWidget(new FixedWidthBox(timeField, 160));
    durationField = new TextField(QStringLiteral("Длительность"), {}, QStringLiteral("мин"));
    durationField->edit()->setObjectName(QStringLiteral("lesson-duration"));
    // Only a hint to the input method; whatever text arrives is still parsed by wholeNumber.
    durationField->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    QObject::connect(durationField->edit(), &QLineEdit::textEdited, dialog,
                     [this](const QString &) { onDurationEdited(); });
    timeRow->addWidget(new FixedWidthBox(durationField, 180));
    column->addWidget(timeRow);

    column->addSpacing(6);
    column->addWidget(roleLabel(QStringLiteral("Стоимость"), "section", band));
    priceRow = new FlowRow(12, 12, band);
    discountBox = new SelectField(QStringLiteral("Скидка"));
    discountBox->setObjectName(QStringLiteral("lesson-discount-choice"));
    discountBox->addItems(
        {QStringLiteral("По умолчанию"), QStringLiteral("Процент"), QStringLiteral("Сумма")});
    QObject::connect(discountBox, &SelectField::currentIndexChanged, dialog,
                     [this](int index) { onDiscountChoiceChanged(index); });
    priceRow->addWidget(new FixedWidthBox(discountBox, 220));
    // Empty and hidden until a percent or amount discount is chosen; rebuildDiscountField fills
    // and shows it.
    discountSlot = new FixedWidthBox(nullptr, 160);
    discountSlot->hide();
    priceRow->addWidget(discountSlot);
    priceField = new TextField(QStringLiteral("Итоговая стоимость"), {}, QStringLiteral("₽"));
    priceField->edit()->setObjectName(QStringLiteral("lesson-price"));
    priceField->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    QObject::connect(priceField->edit(), &QLineEdit::textEdited, dialog,
                     [this](const QString &) { onPriceEdited(); });
    priceRow->addWidget(new FixedWidthBox(priceField, 220));
    column->addWidget(priceRow);

    // Holds either the breakdown's explanation or the manual-price note, and is hidden when empty.
    explanation = roleLabel({}, "caption", band);
    explanation->setObjectName(QStringLiteral("lesson-price-explanation"));
    explanation->setWordWrap(true);
    column->addWidget(explanation);

    topicField = new TextField(QStringLiteral("Тема урока, необязательно"), {}, {}, band);
    topicField->edit()->setObjectName(QStringLiteral("lesson-topic"));
    column->addWidget(topicField);

    conflictsCard = buildConflictsCard();
    column->addWidget(conflictsCard);
    column->addStretch(1);
    return band;
}

QWidget *LessonEditorDialog::State::buildNoServicesCard()
{
    const ThemePalette &theme = Theme::palette();
    auto *card = new OutlinedCard(theme.card, theme.outline);
    card->setObjectName(QStringLiteral("lesson-no-services"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(roleLabel(QStringLiteral("Сначала добавьте услугу и цену"), "strong", card));
    auto *text = roleLabel(QStringLiteral("После этого длительность и стоимость занятия будут "
                                          "заполняться автоматически."),
                           "subtitle", card);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *button = outlinedButton(QStringLiteral("Добавить услугу"), QStringLiteral("add"), card);
    button->setObjectName(QStringLiteral("lesson-add-service"));
    // Without a createService operation the card shows only its message, with no way to add a
    // service from here.
    button->setVisible(bool(inputs.createService));
    QObject::connect(button, &QPushButton::clicked, dialog,
                     [this] { createService(QPointer<LessonEditorDialog>(dialog)); });
    column->addWidget(button, 0, Qt::AlignLeft);
    card->hide();
    return card;
}

QWidget *LessonEditorDialog::State::buildConflictsCard()
{
    const ThemePalette &theme = Theme::palette();
    auto *card = new OutlinedCard(theme.errorContainer, theme.error);
    card->setObjectName(QStringLiteral("lesson-conflicts"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    column->addWidget(roleLabel(QStringLiteral("Есть пересечение по времени"), "strong", card));
    // The labels are made once and then filled or hidden by refreshConflicts, so the card lists at
    // most visibleConflicts lessons.
    for (int i = 0; i < visibleConflicts; ++i) {
        auto *line = roleLabel({}, nullptr, card);
        line->setObjectName(QStringLiteral("lesson-conflict-%1").arg(i));
        line->setWordWrap(true);
        column->addWidget(line);
        conflictLines.append(line);
    }
    card->hide();
    return card;
}

QWidget *LessonEditorDialog::State::buildFooter()
{
    auto *band = new CentredBand(12, 16);
    band->setObjectName(QStringLiteral("lesson-footer"));
    saveError = roleLabel({}, "error", band);
    saveError->setObjectName(QStringLiteral("lesson-save-error"));
    saveError->setWordWrap(true);
    saveError->hide();
    band->column()->addWidget(saveError);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    cancelButton = outlinedButton(QStringLiteral("Отмена"), {}, band);
    cancelButton->setObjectName(QStringLiteral("lesson-cancel"));
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    saveButton = filledButton(QStringLiteral("Создать занятие"), {}, band);
    saveButton->setObjectName(QStringLiteral("lesson-save"));
    // Enter in the form presses save.
    saveButton->setDefault(true);
    QObject::connect(saveButton, &QPushButton::clicked, dialog, [this] { save(); });
    row->addWidget(cancelButton, 1);
    // The save button takes twice the width of cancel.
    row->addWidget(saveButton, 2);
    band->column()->addLayout(row);
    return band;
}

void LessonEditorDialog::State::rebuildDiscountField()
{
    // Deleting the field also takes it out of the slot's layout; its typed value is lost, so a new
    // discount kind starts empty.
    delete discountField;
    discountField = nullptr;
    if (discountChoice == DiscountChoice::defaultTerms) {
        discountSlot->hide();
        return;
    }
    discountField = new TextField(discountChoice == DiscountChoice::percent
                                      ? QStringLiteral("Скидка, %")
                                      : QStringLiteral("Скидка, ₽"));
    discountField->edit()->setObjectName(QStringLiteral("lesson-discount"));
    discountField->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    QObject::connect(discountField->edit(), &QLineEdit::textEdited, dialog,
                     [this](const QString &) { onDiscountValueEdited(); });
    discountSlot->layout()->addWidget(discountField);
    discountField->show();
    discountSlot->show();
}

void LessonEditorDialog::State::derive()
{
    // The options depend on studentId, and with no student there may still be options that are not
    // tied to a student.
    options = lessonServiceOptions(*inputs.workspace, studentId);
    selectedOption.reset();
    // A serviceId the current student is not offered leaves selectedOption empty, which validate()
    // reports as a missing service.
    for (const LessonServiceOption &option : options) {
        if (serviceId && option.service.id == *serviceId) {
            selectedOption = option;
            break;
        }
    }

    discount.reset();
    switch (discountChoice) {
    // The service's own terms apply; with no selected service there is no discount at all.
    case DiscountChoice::defaultTerms:
        if (selectedOption)
            discount = selectedOption->defaultDiscount();
        break;
    case DiscountChoice::percent:
    case DiscountChoice::fixed:
        // A negative value counts as no discount: the price formula refuses one.
        if (const auto value = discountField ? wholeNumber(discountField->text()) : std::nullopt;
            value && *value >= 0) {
            discount = LessonDiscount {discountChoice == DiscountChoice::percent
                                           ? LessonDiscountType::percent
                                           : LessonDiscountType::fixed,
                                       *value};
        }
        break;
    }

    const auto minutes = duration();
    breakdown.reset();
    // Without a service or a valid duration there is no breakdown, and recalculatePrice then
    // writes 0 into the price field.
    if (selectedOption && minutes) {
        try {
            breakdown = calculateLessonPrice(selectedOption->priceRule(), *minutes, discount);
        } catch (const Error &) {
            // Terms the formula refuses leave the price to the user.
        }
    }

    conflicts.clear();
    // Conflicts need both a valid time and a valid duration; the start combines the selected date
    // with the typed time.
    if (const auto startTime = time(); startTime && minutes) {
        conflicts = findLessonConflicts(*minutes, inputs.workspace->lessons(),
                                        localDateTime(selectedDate, *startTime));
    }
}

void LessonEditorDialog::State::refresh()
{
    // Always derives first, so the widgets match the current input even when a handler did not
    // call recalculatePrice.
    derive();
    refreshServiceBox();

    const bool hasOptions = !options.isEmpty();
    serviceBox->setVisible(hasOptions);
    noServicesCard->setVisible(!hasOptions);
    search->setFieldEnabled(!creatingStudent);

    // A hand-typed price takes precedence over the computed explanation until recalculatePrice
    // clears manualPrice.
    if (manualPrice) {
        explanation->setText(QStringLiteral("Стоимость изменена вручную"));
    } else if (breakdown && selectedOption) {
        explanation->setText(
            lessonPriceExplanation(*breakdown, selectedOption->priceRule(), *duration(), discount));
    } else {
        explanation->clear();
    }
    explanation->setVisible(!explanation->text().isEmpty());

    refreshConflicts();

    closeButton->setEnabled(!saving);
    cancelButton->setEnabled(!saving);
    // The second-click wording appears only after a save found conflicts; conflicts on their own
    // leave the normal label.
    if (saving)
        saveButton->setText(QStringLiteral("Сохраняем..."));
    else if (!conflicts.isEmpty() && conflictsAcknowledged)
        saveButton->setText(QStringLiteral("Все равно создать"));
    else
        saveButton->setText(QStringLiteral("Создать занятие"));
    // With no services at all, saving stays off and only the no-services card is offered.
    saveButton->setEnabled(!saving && hasOptions);

    // Field errors appear only after a failed save, and from then on follow every refresh.
    if (showErrors)
        validate();
    // Fields may have been shown or hidden above, so both wrapping rows place their items again.
    relayout(timeRow);
    relayout(priceRow);
}

void LessonEditorDialog::State::refreshServiceBox()
{
    // Items are rebuilt only when ids or texts differ from those shown, so an unchanged list is
    // left alone; signals stay blocked for both the rebuild and the reselection.
    QStringList ids;
    QStringList texts;
    // -1 when nothing is selected, so the box shows its placeholder.
    int current = -1;
    for (const LessonServiceOption &option : options) {
        if (selectedOption && option.service.id == selectedOption->service.id)
            current = int(ids.size());
        ids.append(option.service.id);
        // Options with individual terms for the student carry a suffix, so two entries for the
        // same service name remain distinguishable.
        texts.append(option.studentService
                         ? option.service.name + QStringLiteral(" · Индивидуальные условия")
                         : option.service.name);
    }
    const QSignalBlocker blocker(serviceBox);
    QStringList shownIds;
    QStringList shownTexts;
    for (int i = 0; i < serviceBox->count(); ++i) {
        shownIds.append(serviceBox->itemData(i).toString());
        shownTexts.append(serviceBox->itemText(i));
    }
    if (shownIds != ids || shownTexts != texts) {
        serviceBox->clear();
        for (qsizetype i = 0; i < ids.size(); ++i)
            serviceBox->addItem(texts[i], ids[i]);
    }
    serviceBox->setCurrentIndex(current);
}

void LessonEditorDialog::State::refreshConflicts()
{
    conflictsCard->setVisible(!conflicts.isEmpty());
    for (int i = 0; i < visibleConflicts; ++i) {
        QLabel *line = conflictLines[i];
        if (i < conflicts.size()) {
            const Lesson &lesson = conflicts[i];
            // Each line reads start time, a dot, then the student's name.
            line->setText(lessonTime(lesson.startsAt) + QStringLiteral(" · ")
                          + studentName(lesson.studentId));
            line->show();
        } else {
            line->clear();
            line->hide();
        }
    }
}

bool LessonEditorDialog::State::validate()
{
    // Every check is evaluated before being combined, so all invalid fields get their errors at
    // once instead of stopping at the first one.
    bool valid = search->validate();
    // Besides the search field's own check, a student must actually have been picked.
    valid = studentId.has_value() && valid;

    // With no options at all the service is not demanded here; the disabled save button already
    // covers that case.
    const bool serviceMissing = !options.isEmpty() && !selectedOption;
    serviceBox->setError(serviceMissing ? QStringLiteral("Выберите предмет или услугу")
                                        : QString());
    valid = !serviceMissing && valid;

    const bool timeValid = timeField->validate();
    const bool durationValid = duration().has_value();
    durationField->setError(durationValid ? QString() : QStringLiteral("Введите минуты"));
    const bool priceValid = price().has_value();
    priceField->setError(priceValid ? QString() : QStringLiteral("Введите стоимость"));
    return valid && timeValid && durationValid && priceValid;
}

void LessonEditorDialog::State::chooseDefaultService()
{
    // Derives first so the options match the current student. With no default the service is
    // cleared and the duration and price text is left as it is.
    derive();
    const auto chosen = defaultLessonServiceOption(options);
    serviceId = chosen ? std::optional(chosen->service.id) : std::nullopt;
    if (chosen) {
        // Example: a default service of 45 minutes sets the duration to 45, and recalculatePrice
        // then prices those 45 minutes.
        durationField->setText(QString::number(chosen->service.defaultDurationMinutes));
        recalculatePrice();
    }
}

void LessonEditorDialog::State::recalculatePrice()
{
    derive();
    manualPrice = false;
    // With no breakdown the price becomes 0, as when no service is chosen or the duration is
    // blank.
    priceField->setText(breakdown ? QString::number(breakdown->finalPrice) : QStringLiteral("0"));
}

void LessonEditorDialog::State::resetDiscount()
{
    // The field needs rebuilding only when leaving percent or amount, and the rebuild deletes it.
    const bool rebuild = discountChoice != DiscountChoice::defaultTerms;
    discountChoice = DiscountChoice::defaultTerms;
    {
        // Blocked so this change made by code does not run onDiscountChoiceChanged and recalculate
        // the price.
        const QSignalBlocker blocker(discountBox);
        discountBox->setCurrentIndex(0);
    }
    if (rebuild)
        rebuildDiscountField();
}

void LessonEditorDialog::State::onStudentSelected(const Student &student)
{
    // A newly picked student resets the discount and gets that student's default service, which
    // also rewrites duration and price.
    studentId = student.id;
    conflictsAcknowledged = false;
    resetDiscount();
    chooseDefaultService();
    refresh();
}

void LessonEditorDialog::State::onStudentTextEdited()
{
    // Typing drops the picked student; from now on options and validation treat the form as having
    // no student.
    studentId.reset();
    conflictsAcknowledged = false;
    refresh();
}

void LessonEditorDialog::State::onServiceChosen(int index)
{
    // Ignores -1 from a cleared box and any index outside the current options.
    if (index < 0 || index >= options.size())
        return;
    const LessonServiceOption option = options[index];
    serviceId = option.service.id;
    // Choosing a service replaces any typed duration and discount with the service's defaults.
    durationField->setText(QString::number(option.service.defaultDurationMinutes));
    resetDiscount();
    conflictsAcknowledged = false;
    recalculatePrice();
    refresh();
}

void LessonEditorDialog::State::onDateChosen(QDate date)
{
    selectedDate = date;
    conflictsAcknowledged = false;
    refresh();
}

void LessonEditorDialog::State::onTimeEdited()
{
    conflictsAcknowledged = false;
    refresh();
}

void LessonEditorDialog::State::onDurationEdited()
{
    conflictsAcknowledged = false;
    // Duration feeds the price, so a typed price is overwritten here.
    recalculatePrice();
    refresh();
}

void LessonEditorDialog::State::onDiscountChoiceChanged(int index)
{
    // Any index other than 1 or 2 falls back to default terms.
    discountChoice = index == 1 ? DiscountChoice::percent
        : index == 2            ? DiscountChoice::fixed
                                : DiscountChoice::defaultTerms;
    rebuildDiscountField();
    recalculatePrice();
    refresh();
}

void LessonEditorDialog::State::onDiscountValueEdited()
{
    recalculatePrice();
    refresh();
}

void LessonEditorDialog::State::onPriceEdited()
{
    // Marks the price as the user's own; it stays until the next call to recalculatePrice.
    manualPrice = true;
    refresh();
}

void LessonEditorDialog::State::save()
{
    // A second click while a save runs does nothing.
    if (saving)
        return;
    saveError->hide();
    // Derives again so that validation and the conflict check use the text as it is now, not as of
    // the last refresh.
    derive();
    // The studentId check also guards its dereference below.
    if (!validate() || !studentId) {
        showErrors = true;
        refresh();
        return;
    }
    // The first save that finds conflicts only changes the button's wording; a second click with
    // nothing edited in between saves.
    if (!conflicts.isEmpty() && !conflictsAcknowledged) {
        conflictsAcknowledged = true;
        refresh();
        return;
    }

    // Set before the call so the buttons show the saving state and a repeated click is ignored.
    saving = true;
    refresh();
    // The dereferences hold because validate() passed: time, duration and price all had values.
    // The topic is trimmed, so blanks alone give an empty topic.
    const NewLesson lesson {*studentId, localDateTime(selectedDate, *time()), *duration(),
                            topicField->text().trimmed(), *price()};
    try {
        // Without addLesson the dialog is simply accepted.
        if (inputs.addLesson)
            inputs.addLesson(lesson);
    } catch (const Error &error) {
        saving = false;
        saveError->setText(error.message());
        saveError->show();
        refresh();
        return;
    }
    saving = false;
    // Accepting finishes the dialog, and showLessonEditorDialog then deletes it.
    dialog->accept();
}

QCoro::Task<> LessonEditorDialog::State::createStudent(QPointer<LessonEditorDialog> guard,
                                                       QString query)
{
    // The quick form gets the text typed into the search field.
    const std::optional<QuickStudentDraft> draft = co_await showQuickStudentDialog(guard, query);
    // The state lives as long as the dialog: touch it only when the dialog is still there.
    if (!draft || !guard || !guard->isVisible())
        co_return;
    // The search field stays disabled until the call below returns or fails.
    creatingStudent = true;
    refresh();
    QString id;
    try {
        // Only the id comes back; inputs.workspace is left as it is, so the new student lives in
        // the local list.
        id = inputs.createStudent(*draft);
    } catch (const Error &) {
        creatingStudent = false;
        refresh();
        // A failure shows a fixed message for 4 seconds, not the error's own text.
        SnackBar::show(guard, QStringLiteral("Не удалось создать ученика"), 4000);
        co_return;
    }
    adoptCreatedStudent(id, *draft);
}

QCoro::Task<> LessonEditorDialog::State::createService(QPointer<LessonEditorDialog> guard)
{
    // The form opens over the editor; the new service is chosen for the lesson at once.
    const std::optional<TeachingServiceDraft> draft =
        co_await askServiceDraft(guard, inputs.workspace->services(), std::nullopt);
    if (!draft || !guard || !guard->isVisible())
        co_return;
    try {
        // The new id comes with a workspace that contains the service; adopting that workspace
        // lets derive() offer the service and select it through serviceId.
        auto [id, workspace] = inputs.createService(*draft);
        inputs.workspace = std::move(workspace);
        serviceId = id;
    } catch (const Error &error) {
        // A refusal shows its own message; the form is left unchanged.
        SnackBar::show(guard, error.message(), 4000);
        co_return;
    }
    // Uses the draft's default duration, just as choosing a service from the list uses the
    // service's one.
    durationField->setText(QString::number(draft->defaultDurationMinutes));
    resetDiscount();
    conflictsAcknowledged = false;
    recalculatePrice();
    refresh();
}

void LessonEditorDialog::State::adoptCreatedStudent(const QString &id,
                                                    const QuickStudentDraft &draft)
{
    const Student student = draft.student(id);
    students.append(student);
    // Keeps the constructor's name order; stable_sort leaves students with equal names in their
    // previous order.
    std::stable_sort(students.begin(), students.end(), [](const Student &a, const Student &b) {
        return a.fullName() < b.fullName();
    });
    studentId = id;
    {
        // Blocked so that selecting the new student does not run onStudentSelected, which would
        // reset the discount and the service.
        const QSignalBlocker blocker(search);
        search->setStudents(students);
        search->setSelectedStudent(id);
    }
    creatingStudent = false;
    // A service already chosen is kept; otherwise the new student's default is applied.
    if (!serviceId)
        chooseDefaultService();
    refresh();
}

LessonEditorDialog::LessonEditorDialog(LessonEditorInputs inputs, QWidget *parent)
    : QDialog(parent)
    , m_state(std::make_unique<State>())
{
    State &state = *m_state;
    state.dialog = this;
    state.inputs = std::move(inputs);
    // A missing workspace becomes an empty one, so every later dereference of inputs.workspace is
    // valid.
    if (!state.inputs.workspace)
        state.inputs.workspace = std::make_shared<const TutorWorkspace>();
    const TutorWorkspace &workspace = *state.inputs.workspace;

    // Archived students are not offered.
    for (const Student &student : workspace.students()) {
        if (!student.isArchived())
            state.students.append(student);
    }
    std::stable_sort(
        state.students.begin(), state.students.end(),
        [](const Student &a, const Student &b) { return a.fullName() < b.fullName(); });
    // Lists, for each student, the names of services with individual terms, skipping terms whose
    // service is missing or archived.
    for (const StudentService &terms : workspace.studentServices()) {
        const auto &services = workspace.services();
        const auto service = std::find_if(services.cbegin(), services.cend(),
                                          [&](const auto &s) { return s.id == terms.serviceId; });
        if (service != services.cend() && !service->isArchived)
            state.serviceNamesByStudent[terms.studentId].append(service->name);
    }
    // The initial student is used only when it is an active student; otherwise the search starts
    // empty.
    const auto initial = state.inputs.initialStudentId;
    if (initial
        && std::any_of(state.students.cbegin(), state.students.cend(),
                       [&](const Student &s) { return s.id == *initial; }))
        state.studentId = initial;

    const QDateTime moment = state.inputs.moment;
    state.selectedDate = moment.date();

    setWindowTitle(QStringLiteral("Новое занятие"));
    setModal(true);
    state.build();

    const QTime clock = moment.time();
    // Midnight counts as no time given: a moment at 14:30 shows 14:30, and one at 00:00 shows
    // 10:00.
    state.timeField->setText(clock.hour() != 0 || clock.minute() != 0
                                 ? clock.toString(QStringLiteral("HH:mm"))
                                 : QStringLiteral("10:00"));
    // Starting values of 60 minutes and price 0, which the default service below may replace.
    state.durationField->setText(QStringLiteral("60"));
    state.priceField->setText(QStringLiteral("0"));
    {
        // Blocked so that preselecting does not run onStudentSelected before the form is fully set
        // up.
        const QSignalBlocker blocker(state.search);
        state.search->setSelectedStudent(state.studentId);
    }
    // Picks the default service for the initial student, or the one offered without a student, and
    // fills duration and price from it.
    state.chooseDefaultService();
    state.refresh();
    // The keyboard starts in the first field, not on the close button of the header.
    state.search->edit()->setFocus(Qt::OtherFocusReason);

    // Full screen: over the whole parent window, or the whole screen without one.
    if (parent) {
        setGeometry(parent->window()->geometry());
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
}

LessonEditorDialog::~LessonEditorDialog()
{
    // The widgets outlive the state by a moment: nothing they emit while going may reach it.
    const auto children = findChildren<QObject *>();
    // Removes every connection from a child to the dialog, which includes all the lambda
    // connections made with the dialog as context.
    for (QObject *child : children)
        disconnect(child, nullptr, this, nullptr);
}

QCoro::Task<> showLessonEditorDialog(QWidget *parent, LessonEditorInputs inputs)
{
    // The dialog is opened window-modal with open(), not exec(), so the caller's event loop keeps
    // running while the task waits.
    auto *dialog = new LessonEditorDialog(std::move(inputs), parent);
    const QPointer<LessonEditorDialog> guard(dialog);
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
    // Deleted later so that no code still running inside the dialog's finished signal is cut off;
    // the guard covers a dialog already destroyed with its parent.
    if (guard)
        guard->deleteLater();
}

} // namespace kalinor
