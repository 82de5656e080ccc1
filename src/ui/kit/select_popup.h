#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;

namespace kalinor {

// The menu of a select field (or of any field that offers a list): every item on a row of its
// own, the chosen one highlighted, under its control or above it when there is no room below,
// never past the window: a long list scrolls inside. Past `filterThreshold` items a filter
// field at the top narrows the list as the user types.
// Keys: Up/Down/Home/End/PageUp/PageDown move, Enter chooses, Escape closes, letters jump to the
// next item starting with them (or go into the filter). The popup deletes itself when closed.
class SelectPopup : public QWidget
{
    Q_OBJECT

public:
    static constexpr int filterThreshold = 12;
    static constexpr int rowHeight = 40;

    // `chosen` is the item shown as chosen (-1 for none); `name` names the list for screen
    // readers (the field's label).
    SelectPopup(const QStringList &items, int chosen, const QString &name, QWidget *anchor);

    // Puts the keyboard on an item and scrolls to it.
    void setCursorRow(int row);
    // Keeps the popup to this many rows even when the window has room for more.
    void setMaximumRows(int rows) { m_maximumRows = rows; }
    // Places the popup at `anchorRect` (global coordinates) inside the window and shows it.
    void open(const QRect &anchorRect);

    QListWidget *list() const { return m_list; }
    // The filter field, or none for a short list.
    QLineEdit *filter() const { return m_filter; }

Q_SIGNALS:
    void chosen(int index);
    // The popup went away, with a choice or without.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applyFilter(const QString &text);
    void choose(int row);

    QListWidget *m_list;
    QLineEdit *m_filter = nullptr;
    QLabel *m_nothingFound = nullptr;
    int m_maximumRows = 0; // none
    QRect m_anchorRect;
};

} // namespace kalinor
