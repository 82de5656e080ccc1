#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QScrollArea;

namespace kalinor {

// A section of the profile: a card with its title and its rows between thin dividers, or its
// empty text when there are none.
QWidget *profileSection(const QString &objectName, const QString &title,
                        const QList<QWidget *> &items, const QString &emptyText);

// The profile's four sections: "Абонементы", "Домашние задания", "Занятия", "Оплаты".
// Flowing: one after another in the page that holds them. In the lower part of the large dialog:
// one scrolling list in that order, or two columns, "Занятия" on the left and the other three on
// the right, each scrolling by itself.
class ProfileSections : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { flowing, list, columns };

    // The framed arrangement for a width: two columns from 720.
    static Mode framedMode(int width) { return width >= 720 ? Mode::columns : Mode::list; }

    ProfileSections(QWidget *packages, QWidget *homework, QWidget *lessons, QWidget *payments,
                    Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }

    // Framed, the sections take the room the dialog leaves them, never less than this.
    static constexpr int smallestFramedHeight = 200;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    Mode m_mode;
    QList<QScrollArea *> m_columns;
};

} // namespace kalinor
