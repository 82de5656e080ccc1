#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace kalinor {

// A section of the profile in `parent`: a card with its title and `count` rows between thin
// dividers, or its empty text when there are none. `row(i, card)` makes the i-th row in the card.
// Object names: the card `objectName`, its empty text "<objectName>-empty".
QWidget *profileSection(QWidget *parent, const QString &objectName, const QString &title,
                        qsizetype count, const std::function<QWidget *(qsizetype, QWidget *)> &row,
                        const QString &emptyText);

// The profile's four sections: "Абонементы", "Домашние задания", "Занятия", "Оплаты".
// Flowing: one after another in the page that holds them. In the lower part of the large dialog:
// one scrolling list in that order ("profile-sections-list"), or two columns, "Занятия" on the
// left ("profile-sections-left") and the other three on the right ("profile-sections-right"),
// each scrolling by itself. Each section is made in its final place, as a move would have its
// style worked out again.
class ProfileSections : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { flowing, list, columns };
    enum class Section { packages, homework, lessons, payments };
    using MakeSection = std::function<QWidget *(Section, QWidget *parent)>;

    // The framed arrangement for a width: two columns from 720.
    static Mode framedMode(int width) { return width >= 720 ? Mode::columns : Mode::list; }

    ProfileSections(Mode mode, const MakeSection &make, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }

    // Framed, the sections take the room the dialog leaves them, never less than about half of
    // it: when the parts above leave less (a note, figures on two rows), the dialog's body
    // scrolls them away rather than squeeze the lists to a few rows.
    static constexpr int smallestFramedHeight = 360;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    Mode m_mode;
};

} // namespace kalinor
