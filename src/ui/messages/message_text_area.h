#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace kalinor {

// A multi-line text field: its label above, an outlined box that grows with its text from
// `minimumLines` to `maximumLines` lines (and scrolls beyond), and an error line below. Tab
// leaves the box instead of typing a tab. Screen readers hear the box named by its label and
// described by its error.
class MessageTextArea : public QWidget
{
    Q_OBJECT

public:
    MessageTextArea(const QString &label, int minimumLines, int maximumLines,
                    QWidget *parent = nullptr);

    QPlainTextEdit *edit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);

    // Shows the error under the box, rings the box in the error colour and tells screen readers;
    // an empty text clears it.
    void setError(const QString &error);
    QString error() const;

private:
    void fitLines();

    QPlainTextEdit *m_edit;
    QLabel *m_error;
    int m_minimumLines;
    int m_maximumLines;
};

} // namespace kalinor
