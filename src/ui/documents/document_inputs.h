#pragma once

#include "documents/tutor_profile.h"
#include "domain/clock.h"
#include "store/background_work.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kalinor {

class WorkspaceController;

// What the document and message screens are given: where the templates, documents and reports
// live, the clock, how a file is built off the UI thread, and the settings they read afresh
// (the document settings, the tutor profile) and store.
struct DocumentInputs
{
    QString documentsFolder; // "document_templates", "documents" and "reports" are inside it
    std::shared_ptr<const Clock> clock;
    ReportRunner reportRunner;
    std::function<std::optional<QString>(const QString &key)> readSetting;
    std::function<void(const QString &key, const QString &value)> saveSetting;

    // The tutor's details as stored now.
    TutorProfile tutorProfile() const;
};

// The inputs of the running program: the user's documents folder, the worker thread, and the
// controller's settings (a stored setting reloads the controller's snapshot).
DocumentInputs documentInputs(WorkspaceController &controller, std::shared_ptr<const Clock> clock);

// Tells that a file was written: `message` (for example "PDF сохранен: " + path) as a snack over
// the window of `anchor`, with the action "Открыть папку" that shows the file's folder in the
// desktop's file manager.
void announceSavedFile(QWidget *anchor, const QString &message, const QString &path);

} // namespace kalinor
