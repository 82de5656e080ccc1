#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class QToolButton;

namespace kalinor {

class Scrim;

// The frame of the program's dialogs: a title row with a close button, a scrolling body and a
// row of buttons at the bottom, on a container of its own with a border, centred over its window
// which a scrim dims meanwhile. It is no wider than `maxWidth` (and the window allows) and grows
// with its content up to the window's height less the margin of limitHeight (48 unless set);
// only then does the body scroll. Its buttons stand one under the other when the dialog is too
// narrow for them in a row. It opens with the focus in its first field.
class DialogFrame : public QDialog
{
    Q_OBJECT

public:
    DialogFrame(const QString &title, int maxWidth, QWidget *parent = nullptr,
                const QString &subtitle = {}, const QString &icon = {});
    ~DialogFrame() override;

    QVBoxLayout *body() const { return m_body; }
    QHBoxLayout *footer() const { return m_footer; }
    QToolButton *closeButton() const { return m_close; }
    // Limits the height to the window's height less `margin`.
    void limitHeight(int margin);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitToContent();
    // The buttons stand in a row while they fit the width, else one under the other.
    void arrangeFooter();
    void focusFirstField();
    QWidget *host() const;

    QVBoxLayout *m_body;
    QHBoxLayout *m_footer;
    QToolButton *m_close;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QPointer<Scrim> m_scrim;
    int m_margin = 48;
    bool m_fitting = false;
};

// What dims a window behind a dialog: a translucent cover over all of it that takes the clicks.
class Scrim : public QWidget
{
    Q_OBJECT

public:
    explicit Scrim(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace kalinor
