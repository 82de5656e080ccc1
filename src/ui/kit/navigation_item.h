#pragma once

#include <QAbstractButton>
#include <QString>

namespace kalinor {

// One destination of the rail or the bottom bar: an icon, its label and the selection
// indicator, painted by the item. It is a tab of the navigation for screen readers (named by its
// label, "selected" when its page is shown) and a stop of the keyboard: Tab reaches it, Enter
// or Space chooses it, the arrow keys move along the navigation.
class NavigationItem : public QAbstractButton
{
    Q_OBJECT

public:
    // How the item shows itself: the label beside the icon (extended rail), under the icon only
    // while selected (compact rail, bottom bar).
    enum class Shape { beside, belowWhenSelected };

    NavigationItem(QString label, QString icon, QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    void setShape(Shape shape);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_label;
    QString m_icon;
    Shape m_shape = Shape::belowWhenSelected;
    bool m_selected = false;
    bool m_focusRing = false;
};

} // namespace kalinor
