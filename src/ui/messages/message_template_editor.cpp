/*
 * Builds the message template editor: a name field and a text area in one column, a variable
 * picker and a live preview in the other, plus a student and lesson to try the text on when the
 * workspace has students. The columns stand side by side or stacked by the parent window's width,
 * rechecked on each resize of that window through an event filter. Preview values come from the
 * chosen student and lesson, or from sample values without students, and every text change redraws
 * the preview with them. Saving validates, builds a MessageTemplate and passes it to the inputs'
 * save callback, accepting the dialog only when that does not throw.
 */
#include "message_template_editor.h"

#include "documents/document_context.h"
#include "documents/document_variable_samples.h"
#include "documents/message_template_filling.h"
#include "domain/errors.h"
#include "message_lesson_choice.h"
#include "message_live_preview.h"
#include "message_text_area.h"
#include "message_variable_catalog.h"
#include "ui/kit/announcements.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/dialog_run.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/select_field.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace kalinor {

namespace {

constexpr int editorMaxWidth = 920;
// Room left around the dialog: its width is the window width minus this, at most editorMaxWidth.
constexpr int editorWindowMargin = 80;
constexpr int editorHeightMargin = 128;
// From this window width on, the tools stand beside the fields.
constexpr int sideBySideWidth = 900;
constexpr int columnGap = 16;

// A column of the editor; the two share the width equally when side by side.
QWidget *editorColumn(QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The Ignored horizontal policy makes the layout disregard each column's preferred width, so
    // the equal stretch alone splits the space, whatever the content.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    column->setSizePolicy(policy);
    return column;
}

// The template form: name and text with their checks, the student and lesson to try the text
// on, the variable picker and the live preview.
class MessageTemplateEditor : public DialogFrame
{
public:
    MessageTemplateEditor(MessageTemplateEditorInputs inputs, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arrange();
    void chooseStudent();
    void takePreviewValues();
    void bodyChanged();
    bool validate();
    void save();

    MessageTemplateEditorInputs m_inputs;
    std::shared_ptr<const Clock> m_clock;
    DocumentVariableService m_variables;
    DocumentVariableValues m_previewValues;
    // QPointer turns null if the window is destroyed, so arrange checks it instead of touching a
    // dead widget.
    QPointer<QWidget> m_window;
    QBoxLayout *m_columns;
    TextField *m_name;
    MessageTextArea *m_body;
    SelectField *m_student = nullptr;
    SelectField *m_lesson = nullptr;
    MessageLivePreview *m_preview;
    QLabel *m_error;
    // False until the first save attempt; after it, each edit of the name or text re-runs
    // validation.
    bool m_showErrors = false;
};

// m_name, m_body and m_preview are created without a parent and join the dialog once a column
// layout or setParent takes them; m_variables is built from m_clock, which is declared before it.
MessageTemplateEditor::MessageTemplateEditor(MessageTemplateEditorInputs inputs, QWidget *parent)
    : DialogFrame(inputs.messageTemplate ? QStringLiteral("Редактировать шаблон")
                                         : QStringLiteral("Новый шаблон"),
                  editorMaxWidth, parent)
    , m_inputs(std::move(inputs))
    , m_clock(m_inputs.clock ? m_inputs.clock : systemClock())
    , m_variables(m_clock)
    , m_window(parent ? parent->window() : nullptr)
    , m_name(new TextField(QStringLiteral("Название шаблона"),
                           QStringLiteral("Например, напоминание о переносе")))
    , m_body(new MessageTextArea(QStringLiteral("Текст сообщения"), 7, 12))
    , m_preview(new MessageLivePreview)
    , m_error(new QLabel(this))
{
    setObjectName(QStringLiteral("message-template-editor"));
    limitHeight(editorHeightMargin);
    const TutorWorkspace &workspace = *m_inputs.workspace;

    auto *columns = new QWidget(this);
    m_columns = new QBoxLayout(QBoxLayout::LeftToRight, columns);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setSpacing(columnGap);
    QWidget *fields = editorColumn(columns);
    QWidget *tools = editorColumn(columns);
    m_columns->addWidget(fields, 1, Qt::AlignTop);
    m_columns->addWidget(tools, 1, Qt::AlignTop);
    body()->addWidget(columns);

    auto *fieldColumn = static_cast<QVBoxLayout *>(fields->layout());
    m_name->edit()->setObjectName(QStringLiteral("message-template-name"));
    m_body->edit()->setObjectName(QStringLiteral("message-template-body"));
    m_body->edit()->setPlaceholderText(QStringLiteral("Здравствуйте, {student_first_name}..."));
    // An existing template fills both fields before the text-change connections below exist, so
    // nothing is validated or redrawn at this point.
    if (m_inputs.messageTemplate) {
        m_name->setText(m_inputs.messageTemplate->name);
        m_body->setText(m_inputs.messageTemplate->body);
    }
    fieldColumn->addWidget(m_name);
    fieldColumn->addWidget(m_body);
    // Without students there is no student or lesson field: m_student and m_lesson stay null, and
    // later code branches on m_student.
    if (workspace.students().isEmpty()) {
        auto *demo = new QLabel(QStringLiteral("В базе пока нет учеников. Предпросмотр использует "
                                               "демонстрационные данные."),
                                fields);
        demo->setObjectName(QStringLiteral("message-template-demo"));
        demo->setProperty("role", QStringLiteral("muted"));
        demo->setWordWrap(true);
        fieldColumn->addWidget(demo);
    } else {
        m_student = new SelectField(QStringLiteral("Ученик для проверки"), fields);
        m_student->setObjectName(QStringLiteral("message-template-student"));
        for (const Student &student : workspace.students())
            m_student->addItem(student.fullName(), student.id);
        m_student->setCurrentIndex(0);
        fieldColumn->addWidget(m_student);
        m_lesson = new SelectField(QStringLiteral("Занятие для проверки"), fields);
        m_lesson->setObjectName(QStringLiteral("message-template-lesson"));
        fieldColumn->addWidget(m_lesson);
        // Called once directly, before the connections, to fill the lesson list and the preview
        // values for the first student.
        chooseStudent();
        connect(m_student, &SelectField::currentIndexChanged, this,
                &MessageTemplateEditor::chooseStudent);
        connect(m_lesson, &SelectField::currentIndexChanged, this,
                &MessageTemplateEditor::takePreviewValues);
    }

    auto *toolColumn = static_cast<QVBoxLayout *>(tools->layout());
    auto *heading = new QLabel(QStringLiteral("Вставить переменную"), tools);
    heading->setProperty("role", QStringLiteral("section"));
    toolColumn->addWidget(heading);
    toolColumn->addWidget(new MessageVariableCatalog(
        DocumentVariableService::pickerDefinitions(),
        [edit = m_body->edit()](const QString &variable) { insertIntoText(edit, variable); },
        tools));
    m_preview->setParent(tools);
    toolColumn->addWidget(m_preview);

    m_error->setObjectName(QStringLiteral("message-template-error"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    body()->addWidget(m_error);

    auto *cancel = textButton(QStringLiteral("Отмена"), {}, this);
    cancel->setObjectName(QStringLiteral("message-template-cancel"));
    cancel->setAutoDefault(false);
    auto *save = filledButton(QStringLiteral("Сохранить"), {}, this);
    save->setObjectName(QStringLiteral("message-template-save"));
    save->setDefault(true);
    footer()->addWidget(cancel);
    footer()->addWidget(save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &MessageTemplateEditor::save);
    connect(m_name->edit(), &QLineEdit::textChanged, this, [this] {
        if (m_showErrors)
            validate();
    });
    connect(m_body->edit(), &QPlainTextEdit::textChanged, this,
            &MessageTemplateEditor::bodyChanged);

    // Sample values serve only when there is no student field; otherwise chooseStudent has already
    // set them.
    if (!m_student)
        m_previewValues = documentVariableSampleValues();
    m_preview->showText(m_body->text(), m_previewValues);
    // Only a window is followed; without one, arrange assumes one editorMaxWidth +
    // editorWindowMargin wide.
    if (m_window)
        m_window->installEventFilter(this);
    arrange();
}

bool MessageTemplateEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        arrange();
    // Every event is passed on, so the filter only observes the window's resizes.
    return DialogFrame::eventFilter(watched, event);
}

void MessageTemplateEditor::arrange()
{
    const int windowWidth = m_window ? m_window->width() : editorMaxWidth + editorWindowMargin;
    // Example: a 1200 px window gives 1120, clamped to 920, side by side; a 700 px window gives
    // 620 and stacks the columns, since 700 is under sideBySideWidth. Without a window the assumed
    // 1000 gives 920, side by side.
    setFixedWidth(std::clamp(windowWidth - editorWindowMargin, 0, editorMaxWidth));
    const bool sideBySide = windowWidth >= sideBySideWidth;
    m_columns->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Equal widths side by side; one under the other, each column as high as its content.
    m_columns->setStretch(0, sideBySide ? 1 : 0);
    m_columns->setStretch(1, sideBySide ? 1 : 0);
}

void MessageTemplateEditor::chooseStudent()
{
    const Student *student = m_inputs.workspace->findStudent(m_student->currentData().toString());
    if (!student)
        return;
    {
        // One new set of values below, not one per step of the new list.
        const QSignalBlocker quiet(m_lesson);
        fillMessageLessons(m_lesson, *m_inputs.workspace, student->id);
        // The suggested lesson comes from suggestMessageLesson at the clock's current time; one
        // the list lacks leaves "Без занятия".
        chooseMessageLesson(m_lesson,
                            suggestMessageLesson(*m_inputs.workspace, *student, m_clock->now()));
    }
    takePreviewValues();
}

void MessageTemplateEditor::takePreviewValues()
{
    // Reached only with a student field; an id the workspace lacks leaves the previous values and
    // preview.
    const Student *student = m_inputs.workspace->findStudent(m_student->currentData().toString());
    if (!student)
        return;
    m_previewValues = m_variables.variablesForContext(
        DocumentContext::fromWorkspace(*student, m_inputs.profile, *m_inputs.workspace,
                                       chosenMessageLesson(m_lesson, *m_inputs.workspace)));
    m_preview->showText(m_body->text(), m_previewValues);
}

void MessageTemplateEditor::bodyChanged()
{
    // The values are kept between edits and recomputed only when the student or lesson changes.
    m_preview->showText(m_body->text(), m_previewValues);
    if (m_showErrors)
        validate();
}

bool MessageTemplateEditor::validate()
{
    const bool named = !m_name->text().trimmed().isEmpty();
    // A name of only whitespace counts as missing.
    m_name->setError(named ? QString() : QStringLiteral("Введите название"));
    const QString text = m_body->text();
    const QStringList unknown = DocumentVariableService::unknownVariables(text);
    QString bodyError;
    // An empty text is reported before unknown variables, so at most one message shows under the
    // text.
    if (text.trimmed().isEmpty())
        bodyError = QStringLiteral("Введите текст сообщения");
    else if (!unknown.isEmpty())
        bodyError = QStringLiteral("Неизвестные переменные: ") + unknown.join(QStringLiteral(", "));
    m_body->setError(bodyError);
    return named && bodyError.isEmpty();
}

void MessageTemplateEditor::save()
{
    m_showErrors = true;
    m_error->hide();
    if (!validate())
        return;
    MessageTemplate result;
    // A new template gets "tpl_" followed by the clock's microsecond count as its id and the type
    // "custom"; an edited one keeps both its id and its type.
    result.id = m_inputs.messageTemplate
        ? m_inputs.messageTemplate->id
        : QStringLiteral("tpl_") + QString::number(m_clock->nowMicroseconds());
    // Name and body are stored trimmed, matching the trimmed emptiness checks in validate.
    result.name = m_name->text().trimmed();
    result.body = m_body->text().trimmed();
    result.type =
        m_inputs.messageTemplate ? m_inputs.messageTemplate->type : QStringLiteral("custom");
    try {
        // Only Error is caught: its message is shown under the form and announced, and the dialog
        // stays open for another try.
        m_inputs.save(result);
    } catch (const Error &error) {
        const QString message = QStringLiteral("Не удалось сохранить шаблон: ") + error.message();
        m_error->setText(message);
        m_error->show();
        announce(m_error, message);
        return;
    }
    accept();
}

// Resolves to true only when the dialog ended through accept, that is after a save that did not
// throw.
QCoro::Task<bool> runEditor(MessageTemplateEditor *editor)
{
    const int result = co_await runDialog(editor);
    co_return result == QDialog::Accepted;
}

} // namespace

QCoro::Task<bool> showMessageTemplateEditorDialog(QWidget *parent,
                                                  MessageTemplateEditorInputs inputs)
{
    return runEditor(new MessageTemplateEditor(std::move(inputs), parent));
}

} // namespace kalinor
