#pragma once

#include <QColor>
#include <QWidget>

namespace kalinor {

// The balance of a student: a small caption ("долг" below 0, "нет долга" at 0, "предоплата"
// above 0) over the amount in bold, red for a debt, muted when settled, green for a prepayment.
class StudentBalance : public QWidget
{
    Q_OBJECT

public:
    explicit StudentBalance(QWidget *parent = nullptr);

    void setBalance(qint64 balance);
    // Right- or left-aligned in its room.
    void setAlignment(Qt::Alignment alignment);

    const QString &caption() const { return m_caption; }
    const QString &amount() const { return m_amount; }
    QColor amountColor() const;

    // The room it takes: as wide as its longer text, two lines high.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    static int heightHint();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_balance = 0;
    QString m_caption;
    QString m_amount;
    Qt::Alignment m_alignment = Qt::AlignRight;
};

} // namespace kalinor
