#pragma once

#include "form_fields.h"

#include <QPointer>
#include <QTime>

#include <optional>

class QToolButton;

namespace kalinor {

class SelectPopup;

// A text field for a time of day typed as HH:MM (one or two digits for the hour), with a clock
// button at its end that opens the times of the day in quarter hours; Down, Alt+Down or F4 in
// the field opens them too, on the time typed or the next quarter after it. A wrong time is told
// by validate() under the field ("Введите ЧЧ:ММ").
class TimeField : public TextField
{
    Q_OBJECT

public:
    explicit TimeField(const QString &label, QWidget *parent = nullptr);

    // The time typed, or none when the text is no time.
    std::optional<QTime> time() const;
    // Shows "Введите ЧЧ:ММ" for a text that is no time, clears the error otherwise.
    bool validate();

    void showPopup();
    // The open list of times, or none.
    SelectPopup *popup() const;

Q_SIGNALS:
    // The user typed or picked a time.
    void timeEdited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_label;
    QToolButton *m_button;
    QPointer<SelectPopup> m_popup;
    bool m_popupOpen = false;
};

} // namespace kalinor
