#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace kalinor {

// The frame of every page: a header with the title, the subtitle and the page's actions (which
// move below the title on a narrow page), and the body; the whole page scrolls.
class PageFrame : public QWidget
{
    Q_OBJECT

public:
    PageFrame(const QString &title, const QString &subtitle, const QList<QWidget *> &actions,
              QWidget *body, QWidget *parent = nullptr);
};

// Puts `replacement` in the place of `current` in its parent's layout and makes it current. The
// old widget may be the sender of the click that led here: it leaves the page at once and is
// deleted later.
void replaceContent(QWidget *&current, QWidget *replacement);

// A row of widgets that wraps onto more lines when it runs out of width.
class FlowRow : public QWidget
{
    Q_OBJECT

public:
    explicit FlowRow(int spacing = 8, int runSpacing = 8, QWidget *parent = nullptr);
    void addWidget(QWidget *widget);
    // For a row in a scrolled body, whose height comes from heightForWidth: its least height is
    // one line instead of one item a line, which would keep the body as tall as the row at its
    // narrowest whatever its width.
    void setOneLineMinimum(bool oneLine);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int place(int width, bool apply) const;

    QList<QWidget *> m_items;
    int m_spacing;
    int m_runSpacing;
    bool m_oneLineMinimum = false;
};

} // namespace kalinor
