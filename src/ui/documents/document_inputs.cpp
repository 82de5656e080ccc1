/*
 * Builds the DocumentInputs that the running program hands to its document screens, and tells the
 * user about a written file. Settings are read and written through the WorkspaceController. The
 * saved-file snack carries an action that opens the file's folder.
 */
#include "document_inputs.h"

#include "platform/documents_folder.h"
#include "platform/native_dialogs.h"
#include "store/workspace_controller.h"
#include "ui/kit/snack_bar.h"

#include <QFileInfo>

namespace kalinor {

namespace {

// Long enough to reach the action after reading the path.
constexpr int savedFileSnackMs = 8000;

} // namespace

TutorProfile DocumentInputs::tutorProfile() const
{
    return TutorProfile::read(readSetting);
}

DocumentInputs documentInputs(WorkspaceController &controller, std::shared_ptr<const Clock> clock)
{
    DocumentInputs inputs;
    inputs.documentsFolder = documentsFolder();
    inputs.clock = std::move(clock);
    inputs.reportRunner = runInBackground;
    // Both setting lambdas capture the controller by reference, so the controller must outlive the
    // returned inputs and every copy of them.
    inputs.readSetting = [&controller](const QString &key) {
        return controller.getAppSetting(key);
    };
    inputs.saveSetting = [&controller](const QString &key, const QString &value) {
        controller.saveAppSetting(key, value);
    };
    return inputs;
}

void announceSavedFile(QWidget *anchor, const QString &message, const QString &path)
{
    // The folder is worked out once here and captured by value, so the action still works after
    // `path` is gone.
    const QString folder = QFileInfo(path).absolutePath();
    SnackBar::show(anchor, message, savedFileSnackMs, QStringLiteral("Открыть папку"),
                   [folder] { openFolder(folder); });
}

} // namespace kalinor
