/*
 * Shows a modal choice between the system, light and dark themes and reports the choice only when
 * the dialog is accepted. showThemeDialog creates one shared ThemeMode seeded with the current
 * mode and gives the same pointer to ThemeDialog and awaitTheme. Each option's clicked handler
 * overwrites that value, and awaitTheme reads it once runDialog yields Accepted, then calls apply.
 * ThemeOption rows sit in an exclusive QButtonGroup, and each draws a RadioMark child that reads
 * its row's checked state at paint time.
 */
#include "theme_dialog.h"

#include "ui/kit/buttons.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/dialog_run.h"
#include "ui/kit/row_button.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <memory>

namespace kalinor {

namespace {

constexpr int themeDialogWidth = 400;
constexpr int markSize = 20;
// Sets the order of the rows from top to bottom and of the Tab chain; themeModeLabel gives their
// captions.
constexpr std::array<ThemeMode, 3> modes {ThemeMode::system, ThemeMode::light, ThemeMode::dark};

// The round mark of a choice: a ring, filled in the primary colour when chosen.
class RadioMark : public QWidget
{
public:
    explicit RadioMark(QAbstractButton *row)
        : QWidget(row)
        , m_row(row)
    {
        setFixedSize(markSize, markSize);
        // Clicks pass through the mark to the row beneath it, so pressing the ring checks the
        // option just like pressing its text.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette &theme = Theme::palette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool chosen = m_row->isChecked();
        // With markSize 20 the ring is inset 2 px on each side, giving a 16 px circle; the filled
        // dot is inset 4 px more and is 8 px across.
        const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(QPen(chosen ? theme.primary : theme.onSurfaceVariant, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(ring);
        if (chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.primary);
            painter.drawEllipse(ring.adjusted(4, 4, -4, -4));
        }
    }

private:
    QAbstractButton *m_row;
};

// One option of the dialog: the mark and the mode's name; screen readers hear a radio button.
class ThemeOption : public RowButton
{
public:
    ThemeOption(ThemeMode mode, QWidget *parent)
        : RowButton(parent)
    {
        // Read by the kit's accessibility when the interface is made: set before anything else.
        setProperty("choice", true);
        setCheckable(true);
        setObjectName(QStringLiteral("theme-option-") + themeModeName(mode));
        setAccessibleName(themeModeLabel(mode));
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(12, 12, 12, 12);
        line->setSpacing(14);
        line->addWidget(new RadioMark(this));
        line->addWidget(roleLabel(themeModeLabel(mode), nullptr, this), 1);
        // Checking or unchecking the row repaints it, and the RadioMark inside it, because the
        // mark has no signal of its own to follow.
        connect(this, &QAbstractButton::toggled, this, [this] { update(); });
    }
};

class ThemeDialog : public DialogFrame
{
public:
    ThemeDialog(ThemeMode current, std::shared_ptr<ThemeMode> chosen, QWidget *parent)
        : DialogFrame(QStringLiteral("Тема приложения"), themeDialogWidth, parent)
    {
        setObjectName(QStringLiteral("theme-dialog"));
        auto *group = new QButtonGroup(this);
        group->setExclusive(true);
        QList<QWidget *> order;
        for (const ThemeMode mode : modes) {
            auto *option = new ThemeOption(mode, this);
            // If current matches none of the three modes, no row starts checked and m_current
            // stays null.
            option->setChecked(mode == current);
            if (mode == current)
                m_current = option;
            group->addButton(option);
            body()->addWidget(option);
            order.append(option);
            // The lambda copies the shared pointer, so the value outlives the dialog's widgets.
            // Clicking light and then dark leaves dark; Cancel just leaves the value unread.
            connect(option, &QAbstractButton::clicked, this, [chosen, mode] { *chosen = mode; });
        }
        body()->addStretch(1);

        QPushButton *cancel = textButton(QStringLiteral("Отмена"), {}, this);
        cancel->setObjectName(QStringLiteral("theme-cancel"));
        cancel->setAutoDefault(false);
        QPushButton *apply = filledButton(QStringLiteral("Применить"), {}, this);
        apply->setObjectName(QStringLiteral("theme-apply"));
        apply->setDefault(true);
        footer()->addWidget(cancel);
        footer()->addWidget(apply);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(apply, &QPushButton::clicked, this, &QDialog::accept);
        order << cancel << apply;
        // Tab runs through the three options in order, then Отмена, then Применить.
        for (qsizetype i = 0; i + 1 < order.size(); ++i)
            setTabOrder(order[i], order[i + 1]);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        DialogFrame::showEvent(event);
        // The keyboard starts on the mode in use, as in any group of radio buttons.
        if (m_current)
            m_current->setFocus(Qt::TabFocusReason);
    }

private:
    QAbstractButton *m_current = nullptr;
};

QCoro::Task<> awaitTheme(QDialog *dialog, std::shared_ptr<ThemeMode> chosen,
                         std::function<void(ThemeMode)> apply)
{
    const int result = co_await runDialog(dialog);
    // A rejected dialog or any other result ends here without touching the mode.
    if (result != QDialog::Accepted)
        co_return;
    // Pressing Применить without clicking any row reads back the seed from showThemeDialog, so
    // apply receives the mode already in use.
    const ThemeMode mode = *chosen;
    // Last of all: the page that opened the dialog may be rebuilt by this call.
    apply(mode);
}

} // namespace

QString themeModeLabel(ThemeMode mode)
{
    // Any value not listed, like system, falls through to the system caption after the switch.
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("Светлая");
    case ThemeMode::dark:
        return QStringLiteral("Темная");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("Как в системе");
}

QCoro::Task<> showThemeDialog(QWidget *parent, ThemeMode current,
                              std::function<void(ThemeMode)> apply)
{
    // One ThemeMode is shared by the dialog's click handlers and by awaitTheme; it must exist
    // before the dialog so that both can hold it.
    auto chosen = std::make_shared<ThemeMode>(current);
    return awaitTheme(new ThemeDialog(current, chosen, parent), chosen, std::move(apply));
}

} // namespace kalinor
