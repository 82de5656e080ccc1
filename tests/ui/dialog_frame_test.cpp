// The dialog frame as a person meets it: over a dimmed window, growing with its content up to
// its limit, with the focus in its first field.

#include "ui/kit/dialog_frame.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace kalinor::test {
namespace {

class DialogFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(900, 820);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QList<QLabel *> addLines(DialogFrame &dialog, int count)
    {
        QList<QLabel *> lines;
        for (int i = 0; i < count; ++i) {
            lines.append(new QLabel(QStringLiteral("Строка %1").arg(i)));
            lines.back()->setFixedHeight(30);
            dialog.body()->addWidget(lines.back());
        }
        return lines;
    }

    std::unique_ptr<QWidget> window;
};

// The buttons stand in a row while they fit and one under the other, whole, in a window too
// narrow for the row; widening the window puts them back in a row.
TEST_F(DialogFrameTest, ButtonsStackWhenTheyDoNotFitInARow)
{
    window->resize(400, 820);
    DialogFrame dialog(QStringLiteral("Диалог"), 820, window.get());
    addLines(dialog, 2);
    QList<QPushButton *> buttons;
    for (const char *text : {"Переменные документа", "Закрыть", "Создать документ Word"}) {
        buttons.append(new QPushButton(QString::fromUtf8(text)));
        dialog.footer()->addWidget(buttons.back());
    }
    dialog.show();
    settle();
    ASSERT_LE(dialog.width(), 400);
    for (QPushButton *button : buttons) {
        EXPECT_GE(button->width(), button->sizeHint().width()) << qPrintable(button->text());
        EXPECT_TRUE(dialog.rect().contains(button->geometry())) << qPrintable(button->text());
    }
    EXPECT_LT(buttons[0]->y(), buttons[1]->y());
    EXPECT_LT(buttons[1]->y(), buttons[2]->y());

    window->resize(900, 820);
    dialog.setFixedWidth(820);
    settle();
    EXPECT_EQ(buttons[0]->y(), buttons[2]->y());
    EXPECT_LT(buttons[0]->x(), buttons[2]->x());
}

TEST_F(DialogFrameTest, GrowsWithItsContentUpToTheWindowLessItsMargin)
{
    DialogFrame dialog(QStringLiteral("Диалог"), 520, window.get());
    dialog.limitHeight(160);
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("first-field"));
    dialog.body()->addWidget(field);
    addLines(dialog, 3);
    dialog.show();
    settle();
    const int small = dialog.height();
    auto *scroll = dialog.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_LT(small, 400);

    // Content that appears later makes it grow, without scrolling while there is room.
    addLines(dialog, 8);
    settle();
    EXPECT_GT(dialog.height(), small + 8 * 30);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());

    // Past the limit it stops growing and the body scrolls.
    addLines(dialog, 20);
    settle();
    EXPECT_EQ(dialog.height(), 820 - 160);
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());

    // And it shrinks again when content goes.
    for (QLabel *line : dialog.findChildren<QLabel *>()) {
        if (line->text().startsWith(QStringLiteral("Строка")))
            line->hide();
    }
    settle();
    EXPECT_LE(dialog.height(), small);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
}

TEST_F(DialogFrameTest, OpensOverADimmedWindowWithTheFocusInItsFirstField)
{
    DialogFrame dialog(QStringLiteral("Диалог"), 520, window.get());
    auto *field = new QLineEdit;
    dialog.body()->addWidget(field);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    settle();
    auto *scrim = window->findChild<QWidget *>(QStringLiteral("scrim"));
    ASSERT_NE(scrim, nullptr);
    EXPECT_TRUE(scrim->isVisible());
    EXPECT_EQ(scrim->geometry(), window->rect());
    EXPECT_EQ(dialog.focusWidget(), field);
    // Centred over its window.
    EXPECT_LE(std::abs(dialog.geometry().center().x() - window->geometry().center().x()), 1);

    dialog.reject();
    settle();
    EXPECT_FALSE(scrim->isVisible());
}

} // namespace
} // namespace kalinor::test
