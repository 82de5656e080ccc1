#pragma once

#include <QWidget>

class QBoxLayout;
class QScrollArea;

namespace kalinor {

class LessonSeriesPreview;

// The body of the series dialog: the form and the preview side by side in equal halves from 820
// wide, the form scrolling on its own and both taking the dialog's whole height; narrower, the
// preview goes under the form (420 high once it lists lessons) and the dialog's body scrolls
// them together.
class LessonSeriesBody : public QWidget
{
    Q_OBJECT

public:
    LessonSeriesBody(QWidget *form, LessonSeriesPreview *preview, QWidget *parent = nullptr);

    static constexpr int sideBySideWidth = 820;

    bool sideBySide() const { return m_sideBySide; }
    // Places the form and the preview for the given arrangement, and the preview's height for
    // what it shows now.
    void arrange(bool sideBySide);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_form;
    LessonSeriesPreview *m_preview;
    QScrollArea *m_scroll;
    QBoxLayout *m_layout;
    bool m_sideBySide = false;
};

} // namespace kalinor
