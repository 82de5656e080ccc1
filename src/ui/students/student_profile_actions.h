#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace kalinor {

// One of the profile's action buttons.
struct ProfileAction
{
    QString key; // the object name is "profile-action-<key>"
    QString text;
    QString icon;
    std::function<void()> run;
};

// The profile's action buttons, 42 high and 8 apart: 3 in a row when the row is at least 500
// wide, else 2, sharing the row's width; the first filled, the others outlined.
class ProfileActions : public QWidget
{
    Q_OBJECT

public:
    explicit ProfileActions(const QList<ProfileAction> &actions, QWidget *parent = nullptr);

    const QList<QPushButton *> &buttons() const { return m_buttons; }

    static constexpr int buttonHeight = 42;
    static constexpr int gap = 8;
    static int perRow(int width) { return width >= 500 ? 3 : 2; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QPushButton *> m_buttons;
};

} // namespace kalinor
