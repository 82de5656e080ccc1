#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace kalinor {

// What the window shows while the data are opened: the page background and, in its middle, a
// turning circular progress indicator, painted by hand in the theme's colours. It asks nothing
// of the fonts or the style sheet, so it can be the very first frame of the program, before the
// fonts are loaded. Screen readers see a busy progress indicator named "Открываем данные".
// Object name: "loading-page".
class LoadingPage : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingPage(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {160, 160}; }
    QSize minimumSizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_turn;
    qreal m_phase = 0; // 0...1 over one turn
};

} // namespace kalinor
