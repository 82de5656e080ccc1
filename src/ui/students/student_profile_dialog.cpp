/*
 * Builds and runs the student's profile dialog. The constructor fills defaults for missing inputs
 * and picks the compact or large width from the room of the parent window. It then adds, in order,
 * the header, the contacts card, the figures, the action buttons, the optional note and the
 * sections, collecting focusable widgets into m_tabStops for one tab chain. Sections are built
 * through a callback into ProfileSections from data computed once at opening. Each action either
 * opens another dialog through showingErrors, with its save callback wired to the controller, or
 * stores a change through store, which turns an Error into a snack.
 */
#include "student_profile_dialog.h"

#include "domain/errors.h"
#include "domain/student_profile.h"
#include "homework_dialogs.h"
#include "lesson_package_dialog.h"
#include "store/workspace_controller.h"
#include "student_dialogs.h"
#include "student_profile_actions.h"
#include "student_profile_card_parts.h"
#include "student_profile_contacts.h"
#include "student_profile_header.h"
#include "student_profile_items.h"
#include "student_profile_metrics.h"
#include "student_profile_sections.h"
#include "student_services_editor.h"
#include "ui/documents/document_export_dialog.h"
#include "ui/documents/lesson_documents.h"
#include "ui/documents/student_monthly_report.h"
#include "ui/finance/payment_dialog.h"
#include "ui/kit/dialog_errors.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/info_card.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "ui/kit/view_parts.h"
#include "ui/schedule/add_lesson.h"
#include "ui/schedule/lesson_series_dialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace kalinor {

namespace {

constexpr int compactWidth = 540;
constexpr int largeWidth = 860;
constexpr int largeHeight = 760;
// Packages show at most 6 rows and the other sections at most 8. section trims the count with
// std::min, so shorter lists show every record.
constexpr qsizetype shownPackages = 6;
constexpr qsizetype shownItems = 8;

// The size of the window the profile opens over (the screen's room without one).
QSize roomOf(const QWidget *parent)
{
    if (parent)
        return parent->window()->size();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the large size is assumed, which compactFor treats as not compact
    // (860 ≥ 760 and 760 ≥ 740).
    return screen ? screen->availableGeometry().size() : QSize(largeWidth, largeHeight);
}

// A single scrolling column in a window narrower than 760 or lower than 740.
bool compactFor(QSize room)
{
    // For example, a 1024×700 window is compact because of its height, while 800×740 is not.
    return room.width() < 760 || room.height() < 740;
}

// A section of the first `limit` records, each row made by `make(record, card)`.
template<typename T, typename Make>
QWidget *section(QWidget *parent, const char *name, const char *title, const QList<T> &records,
                 qsizetype limit, Make make, const char *emptyText)
{
    return profileSection(
        parent, QString::fromLatin1(name), QString::fromUtf8(title),
        std::min(limit, records.size()),
        [&](qsizetype i, QWidget *card) { return make(records[i], card); },
        QString::fromUtf8(emptyText));
}

// A part that wraps (the figures, the buttons) counts, by itself, its height at its narrowest
// toward the body's minimum, and the body's scroll area makes the body that tall: the room
// left over then spreads between the parts. Its minimum is its height at `width` instead.
QWidget *heightAtWidth(QWidget *part, int width)
{
    part->setMinimumHeight(part->heightForWidth(width));
    return part;
}

QWidget *noteCard(const QString &note, QWidget *parent)
{
    auto *card = new InfoCard(16, parent);
    card->setObjectName(QStringLiteral("profile-note"));
    QBoxLayout *row = cardLayout(card, QBoxLayout::LeftToRight, 12);
    row->addWidget(cardIcon(QStringLiteral("sticky_note_2"), 22, card), 0, Qt::AlignTop);
    QLabel *text = roleLabel(note, nullptr, card);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(text, 1);
    return card;
}

} // namespace

// The profile as of its opening; its actions store through the controller and open the other
// dialogs over it.
class StudentProfileDialog : public DialogFrame
{
public:
    StudentProfileDialog(StudentProfileInputs inputs, QWidget *parent);

private:
    QList<ProfileAction> actions();
    QWidget *section(const StudentProfileData &data, ProfileSections::Section which,
                     QWidget *parent);

    QCoro::Task<> edit();
    void setStatus(StudentStatus status);
    void homeworkChosen(const Homework &homework, const QString &key);
    // Runs a change through the controller; a refusal is shown as a snack. True when stored.
    template<typename Change> bool store(Change &&change);

    void addSeries();
    void addPayment();
    void editServices();
    void addPackage();
    void addHomework();
    void saveReport();
    void exportDocument();
    void writeMessage();
    // The student as stored now (as of the opening when it is gone).
    Student currentStudent(const TutorWorkspace &workspace) const;

    // The constructor fills a missing workspace, clock and documents clock, so later code uses
    // them unchecked. controller is never defaulted, so the caller must set it before any action
    // runs.
    StudentProfileInputs m_inputs;
    // The focus order, collected from the header, the action buttons and each homework row's menu
    // button.
    QList<QWidget *> m_tabStops;
    // A guarded pointer, so the busy callback of a running report can check that the button still
    // exists.
    QPointer<QPushButton> m_report;
};

StudentProfileDialog::StudentProfileDialog(StudentProfileInputs inputs, QWidget *parent)
    : DialogFrame(inputs.student.fullName(), compactFor(roomOf(parent)) ? compactWidth : largeWidth,
                  parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("student-profile"));
    // A missing workspace becomes an empty one and a missing clock becomes the system clock. The
    // documents fall back to that same clock, so both share one "now".
    if (!m_inputs.workspace)
        m_inputs.workspace = std::make_shared<const TutorWorkspace>();
    if (!m_inputs.clock)
        m_inputs.clock = systemClock();
    if (!m_inputs.documents.clock)
        m_inputs.documents.clock = m_inputs.clock;
    const bool compact = compactFor(roomOf(parent));
    if (!compact) {
        // As high as the window allows, up to 760: the sections fill what the rest leaves.
        const int room = roomOf(parent).height();
        // For example, a 1000-high window gives limitHeight 240 and a minimum height of 760. A
        // 780-high window gives limitHeight 48, since max(48, 20) = 48, and a minimum of 732.
        limitHeight(std::max(48, room - largeHeight));
        setMinimumHeight(std::min(largeHeight, room - 48));
    }
    // The header below carries the name and the close button: the frame's own title row goes.
    if (auto *title = findChild<QLabel *>(QStringLiteral("dialog-title")))
        title->hide();

    const Student &student = m_inputs.student;
    // Computed once. Every section reads from this snapshot, so the profile does not follow
    // changes stored after it opens.
    const StudentProfileData data = studentProfileData(*m_inputs.workspace, student.id);

    // Every part is made in its place: a widget moved into another parent has its style worked
    // out again, which would cost more than the rest of the opening.
    QWidget *content = body()->parentWidget();
    // The frame's margins and the body's margins are both subtracted, giving the width the header
    // and the sections actually get.
    const QMargins margins = layout()->contentsMargins() + body()->contentsMargins();
    const int contentWidth = width() - margins.left() - margins.right();
    QWidget *header =
        profileHeader(student, profileDetails(*m_inputs.workspace, student), closeButton(),
                      {[this] { edit(); },
                       [this](StudentStatus status) {
                           setStatus(status);
                       }},
                      contentWidth, content);
    body()->addWidget(header);
    // The tab order starts with the header's edit and status buttons, found by their object names,
    // then the close button.
    m_tabStops += {header->findChild<QWidget *>(QStringLiteral("profile-edit")),
                   header->findChild<QWidget *>(QStringLiteral("profile-status")), closeButton()};
    body()->addWidget(profileContactsCard(student, content));
    // The narrower width the body has beside its scroll bar.
    const int bodyWidth = contentWidth - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    body()->addWidget(heightAtWidth(
        profileMetrics(student.balance, student.defaultPrice, data, content), bodyWidth));
    auto *buttons = new ProfileActions(actions(), content);
    // The return value is not needed here; the call only sets the minimum height on buttons.
    heightAtWidth(buttons, bodyWidth);
    for (QPushButton *button : buttons->buttons())
        m_tabStops.append(button);
    // The lookup relies on the key "report" declared in actions, which ProfileActions turns into
    // the object name "profile-action-<key>".
    m_report = buttons->findChild<QPushButton *>(QStringLiteral("profile-action-report"));
    // The busy button keeps its name for screen readers while its text shows the wait.
    m_report->setAccessibleName(m_report->text());
    body()->addWidget(buttons);
    // The note is shown trimmed, and a note of only whitespace adds no card.
    if (!student.note.trimmed().isEmpty())
        body()->addWidget(noteCard(student.note.trimmed(), content));

    const ProfileSections::Mode mode =
        compact ? ProfileSections::Mode::flowing : ProfileSections::framedMode(contentWidth);
    auto *sections = new ProfileSections(
        mode,
        [this, &data](ProfileSections::Section which, QWidget *parent) {
            return section(data, which, parent);
        },
        content);
    // In the large dialog, stretch 1 lets the sections take the height the other parts leave; the
    // compact dialog gives them 0.
    body()->addWidget(sections, compact ? 0 : 1);
    chainTabStops(nullptr, m_tabStops);
}

QWidget *StudentProfileDialog::section(const StudentProfileData &data,
                                       ProfileSections::Section which, QWidget *parent)
{
    // payments breaks out to the shared return below, so any value not matched by a case also
    // yields the payments section.
    switch (which) {
    case ProfileSections::Section::packages:
        return kalinor::section(parent, "profile-packages", "Абонементы", data.packages,
                                shownPackages, profilePackageItem, "Абонементов пока нет.");
    case ProfileSections::Section::homework:
        return kalinor::section(
            parent, "profile-homework", "Домашние задания", data.homeworks, shownItems,
            [this](const Homework &homework, QWidget *card) {
                QWidget *item =
                    profileHomeworkItem(homework, card, [this, homework](const QString &key) {
                        homeworkChosen(homework, key);
                    });
                // Each homework row's tool button, which opens its menu, joins the tab order.
                m_tabStops.append(item->findChild<QToolButton *>());
                return item;
            },
            "Заданий пока нет.");
    case ProfileSections::Section::lessons:
        return kalinor::section(parent, "profile-lessons", "Занятия", data.lessons, shownItems,
                                profileLessonItem, "Занятий пока нет.");
    case ProfileSections::Section::payments:
        break;
    }
    return kalinor::section(parent, "profile-payments", "Оплаты", data.payments, shownItems,
                            profilePaymentItem, "Оплат пока нет.");
}

QList<ProfileAction> StudentProfileDialog::actions()
{
    // Order matters here. The first entry, lesson, becomes the filled button in ProfileActions.
    // Each key forms the object name "profile-action-<key>", and the constructor looks up the one
    // for report.
    return {
        {QStringLiteral("lesson"), QStringLiteral("Занятие"), QStringLiteral("event"),
         [this] {
             // The new lesson starts from the clock's current time and from this student.
             showAddLessonDialog(this, *m_inputs.controller, m_inputs.clock->now(),
                                 m_inputs.student.id);
         }},
        {QStringLiteral("series"), QStringLiteral("Серия"), QStringLiteral("event_repeat"),
         [this] {
             addSeries();
         }},
        {QStringLiteral("payment"), QStringLiteral("Оплата"), QStringLiteral("payments"),
         [this] {
             addPayment();
         }},
        {QStringLiteral("services"), QStringLiteral("Предметы"), QStringLiteral("menu_book"),
         [this] {
             editServices();
         }},
        {QStringLiteral("package"), QStringLiteral("Абонемент"), QStringLiteral("card_membership"),
         [this] {
             addPackage();
         }},
        {QStringLiteral("homework"), QStringLiteral("Задание"), QStringLiteral("assignment"),
         [this] {
             addHomework();
         }},
        {QStringLiteral("report"), QStringLiteral("PDF"), QStringLiteral("picture_as_pdf"),
         [this] {
             saveReport();
         }},
        {QStringLiteral("documents"), QStringLiteral("Договор"), QStringLiteral("description"),
         [this] {
             exportDocument();
         }},
        {QStringLiteral("message"), QStringLiteral("Сообщение"), QStringLiteral("chat"),
         [this] {
             writeMessage();
         }},
    };
}

void StudentProfileDialog::addSeries()
{
    WorkspaceController *controller = m_inputs.controller;
    LessonSeriesDialogInputs inputs;
    // Uses the controller's current workspace rather than the opening snapshot, so the series
    // dialog sees data stored since the profile opened.
    inputs.workspace = controller->workspace();
    inputs.clock = m_inputs.clock;
    inputs.date = m_inputs.clock->now().date();
    // The callbacks capture only the controller pointer, not the dialog.
    inputs.createSeries = [controller](const LessonSeriesDraft &draft) {
        return controller->createLessonSeries(draft);
    };
    inputs.initialStudentId = m_inputs.student.id;
    inputs.createStudent = [controller](const QuickStudentDraft &draft) {
        return createStudentForLesson(*controller, draft);
    };
    inputs.openServices = m_inputs.openServices;
    showingErrors(this, showLessonSeriesDialog(this, std::move(inputs)));
}

void StudentProfileDialog::addPayment()
{
    AddPaymentInputs inputs;
    inputs.workspace = m_inputs.controller->workspace();
    inputs.addPayment = storingPayments(*m_inputs.controller);
    inputs.clock = m_inputs.clock;
    inputs.initialStudentId = m_inputs.student.id;
    showingErrors(this, showAddPaymentDialog(this, std::move(inputs)));
}

void StudentProfileDialog::editServices()
{
    WorkspaceController *controller = m_inputs.controller;
    // The id is copied, so the save callback holds its own value instead of reading m_inputs.
    const QString studentId = m_inputs.student.id;
    showingErrors(this,
                  showStudentServicesEditor(
                      this,
                      [controller, studentId](const QList<StudentServiceDraft> &drafts) {
                          controller->saveStudentServices(studentId, drafts);
                      },
                      studentId, controller->workspace()));
}

void StudentProfileDialog::addPackage()
{
    WorkspaceController *controller = m_inputs.controller;
    showingErrors(
        this,
        showAddLessonPackageDialog(
            this,
            [controller](const QString &studentId, const QString &title, qint64 totalLessons,
                         qint64 price, const QDateTime &paidAt, QDate validUntil) {
                controller->addLessonPackage(studentId, title, totalLessons, price, paidAt,
                                             validUntil);
            },
            m_inputs.student, m_inputs.clock));
}

void StudentProfileDialog::addHomework()
{
    WorkspaceController *controller = m_inputs.controller;
    showingErrors(this,
                  showAddHomeworkDialog(
                      this,
                      [controller](const QString &studentId, const QString &text, QDate due) {
                          controller->addHomework(studentId, text, due);
                      },
                      m_inputs.student, m_inputs.clock));
}

Student StudentProfileDialog::currentStudent(const TutorWorkspace &workspace) const
{
    const Student *stored = workspace.findStudent(m_inputs.student.id);
    // Falls back to the opening copy when the workspace no longer has the student, so reports and
    // documents still get one.
    return stored ? *stored : m_inputs.student;
}

void StudentProfileDialog::saveReport()
{
    const std::shared_ptr<const TutorWorkspace> workspace = m_inputs.controller->workspace();
    // The button reaches the callback as a QPointer. If it is gone when the report changes state,
    // the callback does nothing.
    const QPointer<QPushButton> button = m_report;
    showingErrors(this,
                  saveStudentMonthlyReport(this, m_inputs.documents, currentStudent(*workspace),
                                           workspace, [button](bool busy) {
                                               if (!button)
                                                   return;
                                               button->setEnabled(!busy);
                                               // While busy, the button is disabled and reads
                                               // "PDF…". The accessible name set in the constructor
                                               // keeps saying "PDF".
                                               button->setText(busy ? QStringLiteral("PDF…")
                                                                    : QStringLiteral("PDF"));
                                               button->setProperty("busy", busy);
                                           }));
}

void StudentProfileDialog::exportDocument()
{
    const std::shared_ptr<const TutorWorkspace> workspace = m_inputs.controller->workspace();
    showingErrors(
        this,
        showDocumentExportDialog(
            this, {m_inputs.documents, currentStudent(*workspace), std::nullopt, workspace}));
}

void StudentProfileDialog::writeMessage()
{
    // Like the report and the export, the message is built from the student and workspace as
    // stored when the button is pressed.
    const std::shared_ptr<const TutorWorkspace> workspace = m_inputs.controller->workspace();
    showingErrors(
        this,
        showMessagePreviewDialog(
            this, studentMessageInputs(m_inputs.documents, currentStudent(*workspace), workspace)));
}

QCoro::Task<> StudentProfileDialog::edit()
{
    // The profile can be destroyed while the edit dialog runs, so after the await only self is
    // used, and only while it still exists.
    const QPointer<StudentProfileDialog> self(this);
    bool saved = false;
    try {
        saved = co_await showEditStudentDialog(this, *m_inputs.controller, m_inputs.student);
    } catch (const Error &error) {
        if (self)
            SnackBar::show(self, error.message());
    }
    // A saved edit makes the profile out of date: it closes, to be opened anew.
    if (saved && self)
        self->accept();
}

template<typename Change> bool StudentProfileDialog::store(Change &&change)
{
    try {
        // The change gets the controller by reference. Only Error is caught; other exceptions pass
        // through.
        change(*m_inputs.controller);
    } catch (const Error &error) {
        SnackBar::show(this, error.message());
        return false;
    }
    return true;
}

void StudentProfileDialog::setStatus(StudentStatus status)
{
    const QString id = m_inputs.student.id;
    // On success the profile closes, since its snapshot no longer matches the stored status.
    if (store([&](WorkspaceController &controller) { controller.updateStudentStatus(id, status); }))
        accept();
}

void StudentProfileDialog::homeworkChosen(const Homework &homework, const QString &key)
{
    WorkspaceController *controller = m_inputs.controller;
    // The menu keys "edit" and "archive" are handled first. Any other key is read as a stored
    // homework status, and a key that does not parse is ignored.
    if (key == QLatin1StringView("edit")) {
        showingErrors(
            this,
            showEditHomeworkDialog(this, homework,
                                   [controller](const QString &id, const QString &text, QDate due) {
                                       controller->updateHomework(id, text, due);
                                   }));
        return;
    }
    if (key == QLatin1StringView("archive")) {
        if (store([&](WorkspaceController &c) { c.archiveHomework(homework.id); }))
            SnackBar::show(this, QStringLiteral("Задание убрано в архив"), 4000);
        return;
    }
    const std::optional<HomeworkStatus> status = fromStoredName<HomeworkStatus>(key);
    if (status
        && store([&](WorkspaceController &c) { c.updateHomeworkStatus(homework.id, *status); }))
        SnackBar::show(this, QStringLiteral("Статус: ") + label(*status));
}

QCoro::Task<> showStudentProfileDialog(QWidget *parent, StudentProfileInputs inputs)
{
    // Shown with open rather than exec, so the coroutine suspends until the dialog finishes
    // instead of blocking.
    QPointer<StudentProfileDialog> dialog = new StudentProfileDialog(std::move(inputs), parent);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // The dialog may already be gone, so it is checked through the QPointer, and its deletion is
    // deferred until control returns to the event loop.
    if (dialog)
        dialog->deleteLater();
}

} // namespace kalinor
