// kalinor-shots: renders every page (wide, compact and narrow; light and dark) and the dialogs to
// PNG files, with the offscreen platform, so the screens can be looked at without a display.
// Usage: kalinor-shots OUTPUT_FOLDER [--db FILE]. Without --db it makes a small sample practice
// in a temporary folder, with the clock pinned to a Thursday noon.

#include "sample_practice.h"

#include "domain/clock.h"
#include "exchange/backup_format.h"
#include "store/local_tutor_database.h"
#include "store/workspace_controller.h"
#include "ui/app/kalinor_shell.h"
#include "ui/app/kalinor_window.h"
#include "ui/app/restore_confirmation.h"
#include "ui/dashboard/reminder_dialog.h"
#include "ui/kit/theme.h"
#include "ui/schedule/lesson_editor_dialog.h"
#include "ui/services/service_editor_dialog.h"
#include "ui/students/quick_student_dialog.h"
#include "ui/students/student_dialogs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace kalinor;

class PinnedClock final : public Clock
{
public:
    explicit PinnedClock(const QDateTime &moment)
        : m_micros(moment.toMSecsSinceEpoch() * 1000)
    { }
    qint64 nowMicroseconds() const override { return m_micros; }

private:
    qint64 m_micros;
};

class NoReminders final : public LessonNotificationScheduler
{
public:
    void scheduleLessonNotification(const Lesson &, const Student &) override { }
    void cancelLessonNotification(const QString &) override { }
};

// Lets animations and deferred work finish.
void settle(int milliseconds = 300)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Without a running event loop, deleteLater() alone would keep replaced pages around.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool save(QWidget *widget, const QString &folder, const QString &name)
{
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool saved = widget->grab().save(file);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(file));
    return saved;
}

// Shows a dialog over the window, renders it and closes it.
bool shoot(QDialog *dialog, const QString &folder, const QString &name)
{
    dialog->show();
    settle();
    const bool saved = save(dialog, folder, name);
    dialog->reject();
    dialog->deleteLater();
    return saved;
}

int run(const QString &output, const std::optional<QString> &database)
{
    QDir().mkpath(output);
    QTemporaryDir scratch;
    std::shared_ptr<const Clock> clock = systemClock();
    QString path;
    if (database) {
        path = *database;
    } else {
        const QDateTime noon(QDate(2026, 3, 5), QTime(12, 0));
        clock = std::make_shared<PinnedClock>(noon);
        path = scratch.filePath(QStringLiteral("kalinor.sqlite"));
        writeSamplePractice(*LocalTutorDatabase::openAtPath(path, clock), noon.date());
    }

    bool ok = true;
    const struct
    {
        const char *name;
        int width;
        int height;
    } sizes[] = {{"wide", 1280, 820}, {"compact", 860, 820}, {"narrow", 420, 860}};
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        const QString theme = themeModeName(mode);
        for (const auto &size : sizes) {
            AppEnvironment environment;
            environment.documentsFolder = scratch.path();
            environment.databasePath = path;
            environment.clock = clock;
            environment.notifications = std::make_shared<NoReminders>();
            KalinorWindow window(environment);
            window.resize(size.width, size.height);
            window.show();
            // A large database takes a moment to open: wait for the shell (or the error page).
            QDeadlineTimer opening(30000);
            while (!window.shell() && !opening.hasExpired())
                settle(50);
            settle(); // the stored look comes first
            window.setThemeMode(mode);
            settle();
            KalinorShell *shell = window.shell();
            if (!shell) {
                save(&window, output, QStringLiteral("error-%1").arg(theme));
                ok = false;
                continue;
            }
            for (int page = 0; page < 6; ++page) {
                shell->selectPage(page);
                settle();
                ok = save(&window, output,
                          QStringLiteral("page-%1-%2-%3")
                              .arg(page)
                              .arg(QLatin1StringView(size.name), theme))
                    && ok;
            }
            if (QLatin1StringView(size.name) != QLatin1StringView("wide"))
                continue;

            WorkspaceController &controller = *window.controller();
            LessonEditorInputs inputs;
            inputs.workspace = controller.workspace();
            inputs.moment = clock->now();
            inputs.addLesson = [](const NewLesson &) {
            };
            inputs.createStudent = [](const QuickStudentDraft &) {
                return QString();
            };
            inputs.createService = [&controller](const TeachingServiceDraft &) {
                return std::pair(QString(), controller.workspace());
            };
            ok = shoot(new LessonEditorDialog(inputs, &window), output,
                       QStringLiteral("dialog-lesson-editor-%1").arg(theme))
                && ok;
            ok = shoot(new StudentFormDialog([](const StudentDraft &) {}, std::nullopt, &window),
                       output, QStringLiteral("dialog-new-student-%1").arg(theme))
                && ok;
            ok = shoot(new StudentFormDialog([](const StudentDraft &) {},
                                             controller.workspace()->students().front(), &window),
                       output, QStringLiteral("dialog-edit-student-%1").arg(theme))
                && ok;
            ok = shoot(new QuickStudentDialog(QStringLiteral("Иванова Мария Петровна"), &window),
                       output, QStringLiteral("dialog-quick-student-%1").arg(theme))
                && ok;
            ok = shoot(new ReminderDialog([](const QString &, const QString &) {}, &window), output,
                       QStringLiteral("dialog-reminder-%1").arg(theme))
                && ok;
            ok = shoot(new ServiceEditorDialog(controller.workspace()->services(), std::nullopt,
                                               &window),
                       output, QStringLiteral("dialog-new-service-%1").arg(theme))
                && ok;

            // The restore confirmation, for a backup of the practice itself.
            BackupPreview preview;
            preview.workspace = *controller.workspace();
            preview.exportedAt = clock->now();
            auto confirmation = confirmRestore(&window, preview);
            settle();
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->objectName() == QStringLiteral("restore-confirmation")
                    && top->isVisible()) {
                    ok = save(top, output, QStringLiteral("dialog-restore-%1").arg(theme)) && ok;
                    qobject_cast<QDialog *>(top)->reject();
                }
            }
            settle(50);
        }
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    std::optional<QString> database;
    const qsizetype db = arguments.indexOf(QStringLiteral("--db"));
    if (db >= 0 && db + 1 < arguments.size()) {
        database = arguments[db + 1];
        arguments.remove(db, 2);
    }
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: kalinor-shots OUTPUT_FOLDER [--db FILE]\n");
        return 2;
    }
    Theme::loadFonts();
    Theme::apply(application, ThemeMode::light);
    return run(arguments.front(), database);
}
