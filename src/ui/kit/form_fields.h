#pragma once

#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QLabel;

namespace kalinor {

// A text field with its label above, an optional suffix and an error line below.
class TextField : public QWidget
{
    Q_OBJECT

public:
    explicit TextField(const QString &label, const QString &hint = {}, const QString &suffix = {},
                       QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString text() const { return m_edit->text(); }
    void setText(const QString &text) { m_edit->setText(text); }
    // Shows the error under the field and tells screen readers (as the field's description);
    // an empty text clears it.
    void setError(const QString &error);
    QString error() const;

protected:
    // Puts `widget` at the right end inside the line, the text stopping short of it.
    void addTrailing(QWidget *widget);

private:
    QLineEdit *m_edit;
    QLabel *m_error;
};

// A button that shows a date as DD.MM.YYYY and lets the user pick another in a DatePicker that
// opens under it. Screen readers hear its label with the date.
class DateButton : public QPushButton
{
    Q_OBJECT

public:
    DateButton(QDate date, QDate minimum, QDate maximum, QWidget *parent = nullptr);

    QDate date() const { return m_date; }
    void setDate(QDate date);
    // The name of the date ("Дата") that screen readers say before it.
    void setLabel(const QString &label);

Q_SIGNALS:
    void dateChanged(QDate date);

private:
    void pick();
    void updateAccessibleName();

    QDate m_date;
    QDate m_minimum;
    QDate m_maximum;
    QString m_label;
};

// `control` under a small caption, like a text field's label (the caption is its buddy), in a
// box of their own; `alignment` places the control in the box's column.
QWidget *captioned(const QString &caption, QWidget *control, QWidget *parent,
                   Qt::Alignment alignment = {});

} // namespace kalinor
