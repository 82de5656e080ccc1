#pragma once

#include <QColor>
#include <QWidget>

namespace kalinor {

// A thin bar (6 high, rounded) filled to a share of its width in one colour over a faint track.
// For screen readers it is a progress bar valued in percent.
class ProgressLine : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressLine(QWidget *parent = nullptr);

    // The filled share, held to 0...1.
    void setValue(double value);
    double value() const { return m_value; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }

    QSize sizeHint() const override { return {120, height}; }
    QSize minimumSizeHint() const override { return {24, height}; }

    static constexpr int height = 6;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value = 0;
    QColor m_color;
};

} // namespace kalinor
