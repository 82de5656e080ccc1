/*
 * Lays out a list of actions as a grid of push buttons, placing them by hand rather than with a
 * layout. The constructor makes one button per action and connects its click to that action's
 * callback. heightForWidth and resizeEvent both take the column count from perRow, so the height
 * reported to the parent's layout matches where resizeEvent places the buttons. In the style
 * sheet, each variant's content height plus its border adds up to buttonHeight, 42.
 */
#include "student_profile_actions.h"

#include "ui/kit/buttons.h"

#include <QPushButton>
#include <QResizeEvent>

namespace kalinor {

namespace {

// The kit's buttons are shorter; the heights below are those of the content, inside the
// border (1 wide when outlined, 2 when filled or focused).
const char *const taller = R"(
QPushButton { min-height: 38px; max-height: 38px; }
QPushButton[variant="outlined"] { min-height: 40px; max-height: 40px; }
QPushButton[variant="outlined"]:focus { min-height: 38px; max-height: 38px; }
)";

} // namespace

ProfileActions::ProfileActions(const QList<ProfileAction> &actions, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("profile-actions"));
    setStyleSheet(QString::fromLatin1(taller));
    for (const ProfileAction &action : actions) {
        // Only the first action gets the filled style, because m_buttons is still empty when its
        // button is made.
        QPushButton *button = m_buttons.isEmpty() ? filledButton(action.text, action.icon, this)
                                                  : outlinedButton(action.text, action.icon, this);
        button->setObjectName(QStringLiteral("profile-action-") + action.key);
        connect(button, &QPushButton::clicked, this, action.run);
        m_buttons.append(button);
    }
}

int ProfileActions::heightForWidth(int width) const
{
    const int columns = perRow(width);
    // The row count rounds up. With 9 buttons at width 500 there are 3 rows, 3*42 + 2*8 = 142; at
    // width 400 there are 5 rows, 242.
    const int rows = int((m_buttons.size() + columns - 1) / columns);
    return rows > 0 ? rows * buttonHeight + (rows - 1) * gap : 0;
}

QSize ProfileActions::sizeHint() const
{
    return {500, heightForWidth(500)};
}

QSize ProfileActions::minimumSizeHint() const
{
    return {2 * 80 + gap, heightForWidth(0)};
}

void ProfileActions::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    const int columns = perRow(width);
    // Integer division drops the remainder. At width 500, (500 - 16) / 3 = 161, so the third
    // column starts at x = 338 and ends 1 short of the right edge.
    const int buttonWidth = (width - gap * (columns - 1)) / columns;
    for (int i = 0; i < m_buttons.size(); ++i) {
        const int x = (i % columns) * (buttonWidth + gap);
        const int y = (i / columns) * (buttonHeight + gap);
        m_buttons[i]->setGeometry(x, y, buttonWidth, buttonHeight);
    }
}

} // namespace kalinor
