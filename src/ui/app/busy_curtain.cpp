/*
 * Implements the wait dialog. The constructor hides the close button and sets the application-wide
 * busy cursor, and reject() ignores Esc and close requests. Only finish() accepts and schedules
 * deletion, and the destructor restores the cursor.
 */
#include "busy_curtain.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kalinor {

namespace {

constexpr int curtainWidth = 380;

} // namespace

BusyCurtain::BusyCurtain(QWidget *window)
    : DialogFrame(QStringLiteral("Данные обновляются"), curtainWidth, window)
{
    setObjectName(QStringLiteral("busy-curtain"));
    closeButton()->hide();
    auto *text = new QLabel(QStringLiteral(
        "Подождите несколько секунд: данные заменяются целиком. Окно станет доступно, как только "
        "все будет готово."));
    text->setWordWrap(true);
    body()->addWidget(text);
    // Paired with restoreOverrideCursor in the destructor; override cursors stack, so each curtain
    // must be destroyed exactly once.
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

BusyCurtain::~BusyCurtain()
{
    QApplication::restoreOverrideCursor();
}

void BusyCurtain::finish()
{
    DialogFrame::accept();
    deleteLater();
}

void BusyCurtain::reject()
{
    // Esc and the window's close do not end the wait.
}

} // namespace kalinor
