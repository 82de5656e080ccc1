#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

class QLabel;
class QSpacerItem;

namespace kalinor {

class SelectPopup;

// A choice of one item from a list: its label above, like a text field's, the chosen item with
// an arrow in an outlined box, and an error line below. A click, Space, Enter, F4 or Alt+Down
// opens the list (SelectPopup); Up/Down/Home/End and typed letters change the choice in place.
// For screen readers it is a combo box named by its label, its value the chosen item.
class SelectField : public QWidget
{
    Q_OBJECT

public:
    explicit SelectField(const QString &label, QWidget *parent = nullptr);

    QString label() const { return m_label; }

    void addItem(const QString &text, const QVariant &data = {});
    void addItems(const QStringList &texts);
    void clear();
    int count() const { return int(m_items.size()); }
    QString itemText(int index) const;
    QVariant itemData(int index) const;
    int findData(const QVariant &data) const;
    int findText(const QString &text) const;

    // The chosen item, -1 for none.
    int currentIndex() const { return m_current; }
    QString currentText() const { return itemText(m_current); }
    QVariant currentData() const { return itemData(m_current); }
    void setCurrentIndex(int index);
    // What the box reads while nothing is chosen.
    void setPlaceholderText(const QString &text);

    // Shows the error under the box and tells screen readers; an empty text clears it.
    void setError(const QString &error);
    QString error() const;

    void showPopup();
    // The open list, or none.
    SelectPopup *popup() const;
    // Where the outlined box with the chosen item is, under the label.
    QRect boxRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    struct Item
    {
        QString text;
        QVariant data;
    };

    void choose(int index);
    void typeAhead(const QString &text);

    QString m_label;
    QString m_placeholder;
    QList<Item> m_items;
    int m_current = -1;
    QLabel *m_caption;
    QSpacerItem *m_box;
    QLabel *m_error;
    QPointer<SelectPopup> m_popup;
    bool m_popupOpen = false;
    QString m_typed;
    QElapsedTimer m_lastTyped;
};

} // namespace kalinor
