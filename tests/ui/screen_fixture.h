#pragma once

#include "store/local_tutor_database.h"
#include "store/workspace_controller.h"
#include "support/no_notifications.h"
#include "support/store_fixture.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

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

// Lets the program handle what waits: a few rounds of events, then the widgets deleted later.
inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A screen test with a shown window, 1000 × 900, to open dialogs over; the controller is open.
class DialogScreenTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        openController();
        window->resize(1000, 900);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        settle();
    }

    // Closes the dialogs a test that stopped half-way left open over the window, so that no
    // dialog is left waiting when the test's tasks go.
    void closeOpenDialogs()
    {
        for (auto *frame : window->findChildren<DialogFrame *>()) {
            if (frame->isVisible())
                frame->reject();
        }
    }

    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

} // namespace kalinor::test
