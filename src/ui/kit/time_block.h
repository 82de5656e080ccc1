#pragma once

#include <QAbstractButton>
#include <QColor>

namespace kalinor {

// A painted block on a time scale, pressed like a button: filled (a lesson) or outlined (a free
// stretch of time). Its text's lines are drawn from the top while they fit, and a note in the
// error colour after them; the accessible name reads all of them. A block cut off by the edge of
// the scale is drawn as the part of its whole shape that shows.
class TimeBlock : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Kind { filled, outlined };

    explicit TimeBlock(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setFill(const QColor &fill);
    const QColor &fill() const { return m_fill; }
    // The lines of the text, and the note after them (empty for none).
    void setContent(const QString &text, const QString &note);
    const QString &note() const { return m_note; }
    // How much of the whole shape lies above and below the part shown.
    void setCut(int above, int below);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Kind m_kind;
    QColor m_fill;
    QString m_note;
    int m_cutAbove = 0;
    int m_cutBelow = 0;
};

} // namespace kalinor
