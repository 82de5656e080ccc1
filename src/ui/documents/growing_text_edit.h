#pragma once

#include <QPlainTextEdit>

namespace kalinor {

// A text field of several lines that is as high as its text between `minimumLines` and
// `maximumLines` (wrapped lines count), and scrolls beyond. Tab leaves it.
class GrowingTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    GrowingTextEdit(int minimumLines, int maximumLines, QWidget *parent = nullptr);

    // The height of `lines` lines with the field's frame.
    int heightForLines(int lines) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitHeight();
    int visualLines() const;

    int m_minimumLines;
    int m_maximumLines;
};

} // namespace kalinor
