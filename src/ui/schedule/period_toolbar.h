#pragma once

#include <QWidget>

class QLabel;

namespace kalinor {

// The row over the month and week views: "Предыдущий период", the period's title, "Сегодня" and
// "Следующий период".
// Object names: "period-previous", "period-title", "period-today", "period-next".
class PeriodToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit PeriodToolbar(QWidget *parent = nullptr);

    void setTitle(const QString &title);

Q_SIGNALS:
    void previousRequested();
    void todayRequested();
    void nextRequested();

private:
    QLabel *m_title;
};

} // namespace kalinor
