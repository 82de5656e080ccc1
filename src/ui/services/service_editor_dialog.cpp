/*
 * Implements the service form. The constructor builds the name, duration, pricing switch and
 * amount fields, prefills them for an edit, and wires the switch to rename the amount field.
 * "Сохранить" runs save, which asks draft to validate and, on success, keeps the draft and
 * accepts. askServiceDraft opens the dialog without blocking, awaits finished, and reads
 * savedDraft before scheduling deletion.
 */
#include "service_editor_dialog.h"

#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/segmented_button.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <utility>

namespace kalinor {

namespace {

constexpr int dialogWidth = 520;
constexpr int defaultDuration = 60;
// These are the indexes of the switch's options, in the order its constructor receives the labels.
constexpr int hourlyIndex = 0;
constexpr int fixedIndex = 1;

QString notPositive()
{
    return QStringLiteral("Введите число больше нуля");
}

TextField *field(const QString &label, const char *name, QWidget *parent)
{
    auto *field = new TextField(label, {}, {}, parent);
    field->edit()->setObjectName(QLatin1StringView(name));
    return field;
}

// A whole number of at least 1 typed into a field, blanks around it allowed.
std::optional<qint64> positiveNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value >= 1 ? std::optional(value) : std::nullopt;
}

// Gives the field another caption, which is also the line edit's accessible name. A text field
// has no setter for it: its caption is the label whose buddy is the line edit.
void setFieldLabel(TextField *field, const QString &label)
{
    // Only direct child labels are checked, and only the one whose buddy is the line edit is
    // renamed.
    for (QLabel *caption : field->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (caption->buddy() == field->edit())
            caption->setText(label);
    }
    field->edit()->setAccessibleName(label);
}

QString amountLabel(LessonPricingMode mode)
{
    return mode == LessonPricingMode::hourly ? QStringLiteral("Ставка за час, ₽")
                                             : QStringLiteral("Цена занятия, ₽");
}

} // namespace

ServiceEditorDialog::ServiceEditorDialog(QList<TeachingService> services,
                                         std::optional<TeachingService> editing, QWidget *parent)
    : DialogFrame(editing ? QStringLiteral("Изменить услугу") : QStringLiteral("Новая услуга"),
                  dialogWidth, parent)
    , m_services(std::move(services))
    , m_name(field(QStringLiteral("Название"), "service-name", this))
    , m_duration(field(QStringLiteral("Стандартная длительность, минут"), "service-duration", this))
    , m_mode(new SegmentedButton({QStringLiteral("Почасовая"), QStringLiteral("За занятие")}, this))
    , m_amount(field(amountLabel(LessonPricingMode::fixed), "service-amount", this))
{
    setObjectName(QStringLiteral("service-editor"));
    limitHeight(48);
    body()->setSpacing(14);
    m_duration->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_amount->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_mode->setObjectName(QStringLiteral("service-mode"));
    body()->addWidget(m_name);
    body()->addWidget(m_duration);
    body()->addWidget(m_mode, 0, Qt::AlignLeft);
    body()->addWidget(m_amount);
    body()->addStretch(1);

    auto *cancel = textButton(QStringLiteral("Отмена"), {}, this);
    cancel->setObjectName(QStringLiteral("service-cancel"));
    cancel->setAutoDefault(false);
    auto *saveButton = filledButton(QStringLiteral("Сохранить"), {}, this);
    saveButton->setObjectName(QStringLiteral("service-save"));
    saveButton->setDefault(true);
    footer()->addWidget(cancel);
    footer()->addWidget(saveButton);

    LessonPricingMode mode = LessonPricingMode::fixed;
    // A new service gets 60 minutes; an edit overwrites this with the edited service's duration.
    m_duration->setText(QString::number(defaultDuration));
    if (editing) {
        m_editingId = editing->id;
        m_name->setText(editing->name);
        m_duration->setText(QString::number(editing->defaultDurationMinutes));
        m_amount->setText(QString::number(editing->priceRule.amount));
        mode = editing->priceRule.mode;
    }
    // showMode runs before the switch's signal is connected, so this first setCurrentIndex does
    // not go through the lambda.
    showMode(mode);

    connect(m_mode, &SegmentedButton::currentIndexChanged, this, [this](int index) {
        showMode(index == hourlyIndex ? LessonPricingMode::hourly : LessonPricingMode::fixed);
    });
    // A marked field is cleared as soon as it is typed into again.
    for (TextField *typed : {m_name, m_duration, m_amount})
        connect(typed->edit(), &QLineEdit::textEdited, this, [typed] { typed->setError({}); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &ServiceEditorDialog::save);
}

void ServiceEditorDialog::showMode(LessonPricingMode mode)
{
    m_mode->setCurrentIndex(mode == LessonPricingMode::hourly ? hourlyIndex : fixedIndex);
    setFieldLabel(m_amount, amountLabel(mode));
}

std::optional<TeachingServiceDraft> ServiceEditorDialog::draft()
{
    const QString name = m_name->text().trimmed();
    const std::optional<qint64> duration = positiveNumber(m_duration->text());
    const std::optional<qint64> amount = positiveNumber(m_amount->text());
    // Every field's error is set or cleared before any return, so all wrong fields show their
    // message at once. The focus then goes to the first marked field in form order: name,
    // duration, amount.
    m_name->setError(name.isEmpty() ? QStringLiteral("Введите название") : QString());
    m_duration->setError(duration ? QString() : notPositive());
    m_amount->setError(amount ? QString() : notPositive());
    for (TextField *checked : {m_name, m_duration, m_amount}) {
        if (!checked->error().isEmpty()) {
            checked->edit()->setFocus();
            return std::nullopt;
        }
    }

    // The duplicate check runs only once all three fields are valid. It skips the edited service
    // by id. For a new service m_editingId is none, so every id differs from it and no service is
    // skipped.
    const QString normalized = normalizeServiceName(name);
    for (const TeachingService &service : std::as_const(m_services)) {
        if (service.id != m_editingId && service.normalizedName == normalized) {
            m_name->setError(QStringLiteral("Услуга с таким названием уже существует"));
            m_name->edit()->setFocus();
            return std::nullopt;
        }
    }

    const LessonPricingMode mode = m_mode->currentIndex() == hourlyIndex ? LessonPricingMode::hourly
                                                                         : LessonPricingMode::fixed;
    // The trimmed name is stored, not the normalized one. duration and amount are unwrapped only
    // here, after the checks above proved that both hold a value.
    return TeachingServiceDraft {name, *duration, LessonPriceRule {mode, *amount}};
}

void ServiceEditorDialog::save()
{
    // A failed check leaves m_saved none and the dialog open, so the user can correct the marked
    // fields.
    m_saved = draft();
    if (m_saved)
        accept();
}

QCoro::Task<std::optional<TeachingServiceDraft>>
askServiceDraft(QWidget *parent, QList<TeachingService> services,
                std::optional<TeachingService> editing)
{
    // The QPointer tracks the dialog across the await. If the dialog is destroyed meanwhile, it
    // reads as null and no draft is taken.
    QPointer<ServiceEditorDialog> dialog =
        new ServiceEditorDialog(std::move(services), std::move(editing), parent);
    dialog->open();
    // open() returns at once; the coroutine suspends until finished delivers the result code.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<TeachingServiceDraft> draft;
    if (dialog) {
        if (result == QDialog::Accepted)
            draft = dialog->savedDraft();
        // The draft is copied out before the dialog is scheduled for deletion. A rejected dialog
        // is deleted the same way.
        dialog->deleteLater();
    }
    co_return draft;
}

} // namespace kalinor
