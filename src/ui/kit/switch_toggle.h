#pragma once

#include <QAbstractButton>

namespace kalinor {

// A switch in the Material look: its label (and an optional supporting line under it) on the
// left, a 52×32 track on the right whose thumb moves over and grows when on. The whole row takes
// clicks; Space toggles it; a ring shows the keyboard. Screen readers see a check box named by
// the label, the supporting line as its description.
class SwitchToggle : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SwitchToggle(const QString &text, QWidget *parent = nullptr);

    void setSupportingText(const QString &text);
    QString supportingText() const { return m_supporting; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The heights of the label and the supporting line wrapped in the text's part of `width`.
    struct TextHeights
    {
        int label = 0;
        int supporting = 0;
        int total = 0;
    };
    TextHeights textHeights(int width) const;

    QString m_supporting;
};

} // namespace kalinor
