#pragma once

#include <QLabel>
#include <QStringList>

namespace kalinor {

// Text wrapped on at most `maximumLines` lines, the last one cut with "…" when the text goes on.
// It always keeps the room of all its lines, so that a row of such labels has one height
// whatever the text; screen readers and the tooltip get the whole text.
class ClampedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ClampedLabel(int maximumLines, QWidget *parent = nullptr);

    void setMaximumLines(int lines);
    int maximumLines() const { return m_maximumLines; }
    void setFullText(const QString &text);
    // The lines shown at the label's width, and their height.
    QStringList visibleLines() const;
    int usedHeight() const;

    // The height of `lines` lines of `font`.
    static int heightOf(int lines, const QFont &font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_maximumLines;
    mutable QStringList m_lines; // broken for m_linesWidth and the text and font then
    mutable int m_linesWidth = -1;
    mutable QString m_linesText;
    mutable QFont m_linesFont;
};

} // namespace kalinor
