/*
 * Builds and runs the modal dialog that edits which catalogue services a student takes. The
 * constructor turns each entry from studentServiceEntries into a StudentServiceCard in the dialog
 * body. save() reads every card's current entry, converts the entries with studentServiceDrafts
 * and hands the drafts to the injected save function. A typed number that fails validation is
 * reported and focused, and the save function is not called. A kalinor::Error from the save
 * function is shown and the dialog stays open, while success accepts it. showStudentServicesEditor
 * opens the dialog, waits until it finishes and then schedules its deletion.
 */
#include "student_services_editor.h"

#include "domain/errors.h"
#include "student_service_card.h"
#include "ui/kit/announcements.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/info_card.h"
#include "ui/kit/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <utility>

namespace kalinor {

namespace {

constexpr int dialogWidth = 720;
// This is not the dialog's own height: the constructor subtracts it from the parent window's
// height to get the value passed to limitHeight.
constexpr int dialogHeight = 620;
constexpr int iconSize = 18;

// The small spinner the save button shows instead of its icon while the selection is saved.
QIcon spinnerIcon(const QColor &color)
{
    constexpr qreal scale = 2;
    // Drawn at twice the icon size with a device pixel ratio of 2, so the 18-unit icon is a 36×36
    // pixel image and stays sharp on high-density screens.
    QPixmap pixmap(QSize(iconSize, iconSize) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arc angles in sixteenths of a degree: the arc starts at 90° (twelve o'clock) and
    // sweeps 270° clockwise because the span is negative, leaving a quarter gap.
    painter.drawArc(QRectF(2, 2, iconSize - 4, iconSize - 4), 90 * 16, -270 * 16);
    painter.end();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    // Also set for Disabled, because the save button is disabled while it shows this icon and Qt
    // would otherwise grey out a generated copy.
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

class StudentServicesEditor : public DialogFrame
{
public:
    StudentServicesEditor(SaveStudentServices save, QString studentId,
                          const TutorWorkspace &workspace, QWidget *parent);

private:
    void save();
    void setSaving(bool saving);
    void showError(const QString &message);

    SaveStudentServices m_save;
    QString m_studentId;
    QList<StudentServiceCard *> m_cards;
    QLabel *m_error = nullptr;
    QPushButton *m_saveButton = nullptr;
    QIcon m_saveIcon;
    bool m_saving = false;
    QPointer<QWidget> m_focusBeforeSaving;
};

StudentServicesEditor::StudentServicesEditor(SaveStudentServices save, QString studentId,
                                             const TutorWorkspace &workspace, QWidget *parent)
    : DialogFrame(QStringLiteral("Предметы и условия ученика"), dialogWidth, parent,
                  QStringLiteral("Выберите несколько услуг. Индивидуальную цену и постоянную "
                                 "скидку задавайте только там, где они отличаются."))
    , m_save(std::move(save))
    , m_studentId(std::move(studentId))
{
    setObjectName(QStringLiteral("student-services-editor"));
    // With a 900-high window the value is 900 − 620 = 280; it never drops below 48, so a 600-high
    // window also gives 48.
    if (parent)
        limitHeight(std::max(48, parent->window()->height() - dialogHeight));

    body()->setSpacing(InfoCard::spacingFor(8));
    for (const StudentServiceEntry &entry : studentServiceEntries(workspace, m_studentId)) {
        auto *card = new StudentServiceCard(entry, this);
        body()->addWidget(card);
        m_cards.append(card);
    }
    if (m_cards.isEmpty()) {
        auto *empty =
            roleLabel(QStringLiteral("Сначала добавьте услуги в настройках"), "subtitle", this);
        empty->setObjectName(QStringLiteral("services-editor-empty"));
        empty->setWordWrap(true);
        body()->addWidget(empty);
    }
    body()->addStretch(1);

    // Above the list, outside its scrolling, so that a refusal shows wherever the list stands.
    m_error = roleLabel({}, "error", this);
    m_error->setObjectName(QStringLiteral("services-editor-error"));
    m_error->setWordWrap(true);
    m_error->hide();
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, m_error);

    m_saveButton = filledButton(QStringLiteral("Сохранить предметы"), QStringLiteral("save"), this);
    // The button's own icon is kept so that setSaving(false) can put it back after the spinner.
    m_saveIcon = m_saveButton->icon();
    m_saveButton->setObjectName(QStringLiteral("services-editor-save"));
    m_saveButton->setDefault(true);
    footer()->addWidget(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this, &StudentServicesEditor::save);
}

void StudentServicesEditor::save()
{
    // A press that arrives while a save is still in progress is ignored.
    if (m_saving)
        return;
    // The entries are read from the cards on every press, so the drafts reflect everything as it
    // is typed now.
    QList<StudentServiceEntry> entries;
    for (const StudentServiceCard *card : std::as_const(m_cards))
        entries.append(card->entry());
    QList<StudentServiceDraft> drafts;
    try {
        drafts = studentServiceDrafts(m_studentId, entries);
    } catch (const InvalidArgument &error) {
        showError(error.message());
        // The keyboard goes to the number to correct.
        if (auto *field = findChild<QLineEdit *>(error.field())) {
            field->setFocus(Qt::OtherFocusReason);
            // Scrolls the body's scroll area so the field that now has focus is in view.
            findChild<QScrollArea *>()->ensureWidgetVisible(field);
        }
        return;
    }
    try {
        setSaving(true);
        // Any earlier refusal is cleared before the save function runs.
        showError({});
        // The save function runs synchronously, and a refusal arrives as a thrown kalinor::Error.
        m_save(drafts);
    } catch (const Error &error) {
        // Saving ends before the message is shown, so the buttons are enabled again and focus
        // returns to where it was.
        setSaving(false);
        showError(error.message());
        return;
    }
    // Controls are restored before accept() closes the dialog; accept() emits finished, which
    // resumes showStudentServicesEditor.
    setSaving(false);
    accept();
}

void StudentServicesEditor::setSaving(bool saving)
{
    // Repeated calls with the same state do nothing, so the focus remembered at the start is not
    // overwritten.
    if (saving == m_saving)
        return;
    // Disabling the button would send its focus elsewhere: it comes back when saving ends.
    if (saving)
        m_focusBeforeSaving = focusWidget();
    m_saving = saving;
    m_saveButton->setEnabled(!saving);
    // The spinner uses the on-surface colour at 38% opacity.
    m_saveButton->setIcon(saving ? spinnerIcon(withAlpha(Theme::palette().onSurface, 0.38))
                                 : m_saveIcon);
    // The close button is disabled as well, so the dialog cannot be dismissed in the middle of a
    // save.
    closeButton()->setEnabled(!saving);
    // The QPointer becomes null if the remembered widget was deleted meanwhile, so focus only
    // returns to a widget that still exists.
    if (!saving && m_focusBeforeSaving)
        m_focusBeforeSaving->setFocus(Qt::OtherFocusReason);
}

void StudentServicesEditor::showError(const QString &message)
{
    m_error->setText(message);
    // An empty message hides the label; this is how showError({}) clears a previous refusal.
    m_error->setVisible(!message.isEmpty());
    announce(m_error, message);
}

} // namespace

QCoro::Task<> showStudentServicesEditor(QWidget *parent, SaveStudentServices save,
                                        QString studentId,
                                        std::shared_ptr<const TutorWorkspace> workspace)
{
    // A null snapshot opens nothing, and the task completes at once.
    if (!workspace)
        co_return;
    QPointer<StudentServicesEditor> dialog =
        new StudentServicesEditor(std::move(save), std::move(studentId), *workspace, parent);
    dialog->open();
    // Suspends until finished is emitted, either by accept() after a successful save or by the
    // dialog being closed.
    co_await qCoro(dialog.data(), &QDialog::finished);
    // The check covers the dialog having been destroyed meanwhile, for example together with its
    // parent; deleteLater defers the deletion until control returns to the event loop.
    if (dialog)
        dialog->deleteLater();
}

} // namespace kalinor
