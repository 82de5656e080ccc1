#pragma once

#include <QAbstractButton>

namespace kalinor {

// A whole row that is one button: the caller lays its labels out inside it and names it (its
// accessible name); a click anywhere on it, Space or Enter presses it. Tinted under the mouse,
// ringed while it has the focus.
class RowButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit RowButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace kalinor
