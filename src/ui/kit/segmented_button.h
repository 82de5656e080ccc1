#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QPushButton;

namespace kalinor {

// A row of joined choices of which exactly one is selected.
class SegmentedButton : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedButton(const QStringList &options, QWidget *parent = nullptr);

    int currentIndex() const;
    void setCurrentIndex(int index);
    void setOptionEnabled(int index, bool enabled);
    QPushButton *option(int index) const;

Q_SIGNALS:
    void currentIndexChanged(int index);

private:
    QButtonGroup *m_group;
    QList<QPushButton *> m_options;
    bool m_settingIndex = false; // setCurrentIndex() is choosing, not the user
};

} // namespace kalinor
