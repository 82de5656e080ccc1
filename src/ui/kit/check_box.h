#pragma once

#include <QAbstractButton>

namespace kalinor {

// A check box in the Material look: an 18 px box with a 2 px border that fills with the primary
// colour and shows a tick when on, a state layer under the mouse and a ring while it has the
// keyboard, its text to the right. Space toggles it; screen readers see a check box named by
// its text.
class CheckBox : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CheckBox(const QString &text = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace kalinor
