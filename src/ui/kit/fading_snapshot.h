#pragma once

#include <QPixmap>
#include <QWidget>

namespace kalinor {

// A picture of what a widget showed, fading out over whatever replaced it, then gone. The
// replaced widget itself can go at once: nothing of it stays on screen however long its
// successor takes to build or paint.
class FadingSnapshot : public QWidget
{
    Q_OBJECT

public:
    // Covers `geometry` of `parent` with the picture and starts fading at once.
    FadingSnapshot(const QPixmap &picture, const QRect &geometry, int durationMs, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    qreal m_opacity = 1.0;
};

} // namespace kalinor
