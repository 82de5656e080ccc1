#pragma once

#include <QDialog>
#include <QString>

class QHBoxLayout;
class QVBoxLayout;
class QToolButton;

namespace kalinor {

// The frame of the program's dialogs: a title row with a close button, a scrolling body and a
// row of buttons at the bottom, no wider than `maxWidth` (and the window allows).
class DialogFrame : public QDialog
{
    Q_OBJECT

public:
    DialogFrame(const QString &title, int maxWidth, QWidget *parent = nullptr,
                const QString &subtitle = {}, const QString &icon = {});

    QVBoxLayout *body() const { return m_body; }
    QHBoxLayout *footer() const { return m_footer; }
    QToolButton *closeButton() const { return m_close; }
    // Limits the height to the window's height less `margin`.
    void limitHeight(int margin);

private:
    QVBoxLayout *m_body;
    QHBoxLayout *m_footer;
    QToolButton *m_close;
};

} // namespace kalinor
