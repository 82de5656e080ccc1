#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

namespace kalinor {

// The header row of a collapsible section: its title at the left, an arrow at the right that
// points down while folded and up while open. Checked means open. Assistive technology sees a
// button that is expandable and either expanded or collapsed.
class CollapsibleHeader : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CollapsibleHeader(const QString &title, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A titled group whose content folds away under its header; folded at start. Clicking the
// header, or Space on it, opens and folds the content.
class CollapsibleSection : public QWidget
{
    Q_OBJECT

public:
    CollapsibleSection(const QString &title, QWidget *content, QWidget *parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    CollapsibleHeader *header() const { return m_header; }

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    CollapsibleHeader *m_header;
    QWidget *m_content;
};

} // namespace kalinor
