#pragma once

#include "store/local_tutor_database.h"
#include "store/workspace_controller.h"
#include "support/no_notifications.h"
#include "support/store_fixture.h"
#include "ui/kit/theme.h"

#include <QApplication>

#include <memory>

namespace kalinor::test {

// A screen over a real controller on the test's database file, in the program's light theme
// with its fonts.
class ScreenTest : public StoreTest
{
protected:
    static void SetUpTestSuite()
    {
        Theme::loadFonts();
        Theme::apply(*qobject_cast<QApplication *>(QCoreApplication::instance()), ThemeMode::light);
    }

    // A controller on the file, loading what is stored now.
    void openController()
    {
        controller =
            std::make_unique<WorkspaceController>(LocalTutorDatabase::openAtPath(path(), m_clock),
                                                  std::make_shared<NoNotifications>(), m_clock);
    }

    std::unique_ptr<WorkspaceController> controller;
};

} // namespace kalinor::test
