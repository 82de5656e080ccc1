#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QPushButton;

namespace kalinor {

class FlowRow;

// A wrapping row of choice chips of which one is selected: rounded, outlined when not chosen,
// tinted with a check mark when chosen. A click only reports the chip (chipClicked); the owner
// selects it with setCurrentIndex, so that a choice needing a confirmation (a date range to
// pick first) can leave the selection where it was. Screen readers hear radio buttons.
class ChoiceChips : public QWidget
{
    Q_OBJECT

public:
    explicit ChoiceChips(const QStringList &labels, QWidget *parent = nullptr);

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    QPushButton *chip(int index) const { return m_chips[index]; }
    int count() const { return int(m_chips.size()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void chipClicked(int index);

private:
    void setChecks();

    FlowRow *m_row;
    QList<QPushButton *> m_chips;
    int m_current = -1;
    bool m_settingChecks = false; // the chips' checks are being set, not asked for
};

} // namespace kalinor
