#include "segmented_button.h"

#include "theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace kalinor {

namespace {

// An option of a segmented button is one of a group of which exactly one is chosen: screen
// readers see a radio button named by its text.
class SegmentAccessible : public QAccessibleWidget
{
public:
    explicit SegmentAccessible(QPushButton *button)
        : QAccessibleWidget(button, QAccessible::RadioButton)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return button()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            button()->click();
    }

private:
    QPushButton *button() const { return static_cast<QPushButton *>(widget()); }
};

QAccessibleInterface *segmentAccessible(const QString &, QObject *object)
{
    auto *button = qobject_cast<QPushButton *>(object);
    if (button && button->property("segment").toBool())
        return new SegmentAccessible(button);
    return nullptr;
}

} // namespace

SegmentedButton::SegmentedButton(const QStringList &options, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    static const bool accessibility = [] {
        QAccessible::installFactory(segmentAccessible);
        return true;
    }();
    Q_UNUSED(accessibility);
    const ThemePalette &theme = Theme::palette();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < options.size(); ++i) {
        auto *button = new QPushButton(options[i], this);
        button->setCheckable(true);
        button->setProperty("segment", true);
        button->setCursor(Qt::PointingHandCursor);
        const QString corners = i == 0
            ? QStringLiteral("border-top-left-radius: 18px; border-bottom-left-radius: 18px;")
            : QString();
        const QString last = i == options.size() - 1
            ? QStringLiteral("border-top-right-radius: 18px; border-bottom-right-radius: 18px;")
            : QString();
        button->setStyleSheet(
            // As high as every other button (40), with the same keyboard ring.
            QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 0; padding: 0 16px; "
                           "min-height: 38px; max-height: 38px; background: transparent; %2 %3 }"
                           "QPushButton:checked { background: %4; font-weight: 700; }"
                           "QPushButton:focus { border: 2px solid %6; padding: 0 15px; "
                           "min-height: 36px; max-height: 36px; }"
                           "QPushButton:disabled { color: %5; }")
                .arg(theme.outline.name(), corners, last,
                     withAlpha(theme.primary, 0.16).name(QColor::HexArgb),
                     withAlpha(theme.onSurface, 0.38).name(QColor::HexArgb), theme.primary.name()));
        m_group->addButton(button, i);
        row->addWidget(button);
        m_options.append(button);
    }
    if (!m_options.isEmpty())
        m_options.front()->setChecked(true);
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedButton::currentIndexChanged);
}

int SegmentedButton::currentIndex() const
{
    return m_group->checkedId();
}

void SegmentedButton::setCurrentIndex(int index)
{
    if (index >= 0 && index < m_options.size())
        m_options[index]->setChecked(true);
}

void SegmentedButton::setOptionEnabled(int index, bool enabled)
{
    m_options[index]->setEnabled(enabled);
}

QPushButton *SegmentedButton::option(int index) const
{
    return m_options[index];
}

} // namespace kalinor
