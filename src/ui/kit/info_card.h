#pragma once

#include <QWidget>

class QVariantAnimation;

namespace kalinor {

// The card of every tile: rounded, with a thin border and a soft shadow, lifting a little under
// the mouse (200 ms, easing out). The card reacts to no click; its content carries the actions.
// It fills its width, flush with the text around it; above and below it keeps `liftRoom` for the
// lift and the shadow, so a column of cards that should stand `gap` apart uses
// spacingFor(gap) between them.
class InfoCard : public QWidget
{
    Q_OBJECT

public:
    explicit InfoCard(int padding = 16, QWidget *parent = nullptr);

    static constexpr int liftRoom = 4;
    static constexpr int spacingFor(int gap) { return gap - 2 * liftRoom; }

    bool isHovered() const { return m_hovered; }
    // 0 at rest, 1 fully lifted; animated between the two.
    qreal lift() const { return m_lift; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void animateTo(qreal target);

    bool m_hovered = false;
    qreal m_lift = 0;
    QVariantAnimation *m_animation;
};

} // namespace kalinor
