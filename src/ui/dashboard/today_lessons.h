#pragma once

#include "domain/tutor_workspace.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace kalinor {

// What a lesson tile does with a click.
struct LessonTileActions
{
    std::function<void(const QString &lessonId)> markDone;
    std::function<void(const QString &lessonId)> archive;
};

// Today's planned lessons, one tile each: the start time, the student, the subject and the
// topic, the price, and the buttons "Отметить проведенным" and "Архивировать занятие"; or a card
// "На сегодня запланированных занятий нет". A new list keeps the tiles whose lesson looks the
// same and builds only the others.
// Object names: "lesson-tile-<id>" with "lesson-done-<id>" and "lesson-archive-<id>",
// "dashboard-lessons-empty".
class TodayLessons : public QWidget
{
    Q_OBJECT

public:
    explicit TodayLessons(LessonTileActions actions, QWidget *parent = nullptr);

    // The lessons in the order shown; the workspace gives their students. Returns whether a tile
    // came or went (the keyboard's order then needs to be set again).
    bool showLessons(const QList<Lesson> &lessons, const TutorWorkspace &workspace);
    // The tiles' buttons in reading order.
    QList<QWidget *> tabStops() const;

private:
    struct Tile
    {
        QWidget *widget = nullptr;
        QString look; // what the tile shows, to tell whether a lesson changed
    };

    LessonTileActions m_actions;
    QVBoxLayout *m_layout;
    QHash<QString, Tile> m_tiles;
    QList<QWidget *> m_order;
    QWidget *m_empty = nullptr;
};

} // namespace kalinor
