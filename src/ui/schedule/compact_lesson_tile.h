#pragma once

#include "domain/tutor_workspace.h"
#include "lesson_action_keys.h"

#include <QWidget>

#include <memory>

namespace kalinor {

// Which optional lesson operations the tiles offer.
struct LessonExtras
{
    bool documents = false;
    bool message = false;
    bool seriesUpdate = false;

    friend bool operator==(const LessonExtras &, const LessonExtras &) = default;
};

// One lesson in a list of the schedule, always of the same height (so that long lists are built
// as they scroll): the time and the duration with the menu "Действия" at the end; the student,
// the topic, the status and payment chips and "накладка" at the left; the price and what is paid
// and left (or "Оплата учитывается в абонементе") at the right, beside from a width of 520,
// under it below. An overlapping lesson has a border in the error colour.
// Object names: "lesson-tile-<id>", its menu button "lesson-tile-<id>-actions", its buttons
// "lesson-tile-<id>-documents" and "lesson-tile-<id>-message".
class CompactLessonTile : public QWidget
{
    Q_OBJECT

public:
    explicit CompactLessonTile(QWidget *parent = nullptr);
    ~CompactLessonTile() override;

    // Shows a lesson (or the same lesson changed): only what differs is set again.
    void showLesson(const Lesson &lesson, const TutorWorkspace &workspace, bool conflict,
                    LessonExtras extras);
    const QString &lessonId() const;
    // Forgets the lesson and the names that told the tile apart (a list keeps it for reuse).
    void forgetLesson();

    // The height every tile has at `width`.
    static int heightFor(int width);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // As high as a tile as wide as its parent (a list's rows all take its width).
    QSize sizeHint() const override;

Q_SIGNALS:
    void actionChosen(const QString &lessonId, LessonAction action);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setNames(const QString &lessonId);

    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace kalinor
