#pragma once

#include "tutor_models.h"

#include <QHash>
#include <QList>

namespace kalinor {

// The immutable snapshot of all loaded data. Lists keep the order in which the store loads them;
// the derived lookups are answered from indexes built once, when the snapshot is made.
class TutorWorkspace
{
public:
    struct Data
    {
        TaxSettings taxSettings;
        QList<Student> students;
        QList<Lesson> lessons;
        QList<Homework> homeworks;
        QList<Payment> payments;
        QList<Expense> expenses;
        QList<LessonPackage> lessonPackages;
        QList<Reminder> reminders;
        QList<MessageTemplate> messageTemplates;
        QList<TeachingService> services;
        QList<StudentService> studentServices;
        QList<LessonSeries> lessonSeries;
        QList<LessonSeriesSlot> lessonSeriesSlots;
    };

    TutorWorkspace() = default;
    explicit TutorWorkspace(Data data);
    // A snapshot made from an earlier one by replacing some of its lists: the indexes of every
    // list still shared with `previous` are shared too, the others are built anew.
    TutorWorkspace(Data data, const TutorWorkspace &previous);

    const TaxSettings &taxSettings() const { return m_data.taxSettings; }
    const QList<Student> &students() const { return m_data.students; }
    const QList<Lesson> &lessons() const { return m_data.lessons; }
    const QList<Homework> &homeworks() const { return m_data.homeworks; }
    const QList<Payment> &payments() const { return m_data.payments; }
    const QList<Expense> &expenses() const { return m_data.expenses; }
    const QList<LessonPackage> &lessonPackages() const { return m_data.lessonPackages; }
    const QList<Reminder> &reminders() const { return m_data.reminders; }
    const QList<MessageTemplate> &messageTemplates() const { return m_data.messageTemplates; }
    const QList<TeachingService> &services() const { return m_data.services; }
    const QList<StudentService> &studentServices() const { return m_data.studentServices; }
    const QList<LessonSeries> &lessonSeries() const { return m_data.lessonSeries; }
    const QList<LessonSeriesSlot> &lessonSeriesSlots() const { return m_data.lessonSeriesSlots; }

    // The first student with that id. Throws StateError for an id that is not loaded.
    const Student &studentById(const QString &id) const;
    // The first student with that id, or null for an id that is not loaded.
    const Student *findStudent(const QString &id) const;

    // The lesson with that id. Throws StateError for an id that is not loaded.
    const Lesson &lessonById(const QString &id) const;
    // The lesson with that id, or null for an id that is not loaded.
    const Lesson *findLesson(const QString &id) const;

    // Sum of the paid lesson payments linked to the lesson (and not to a package).
    qint64 lessonPaidAmount(const QString &lessonId) const;
    // What is still to pay: nothing for a lesson in a package, never below 0.
    qint64 lessonRemainingAmount(const Lesson &lesson) const;
    // What was paid above the price, or 0.
    qint64 lessonOverpaymentAmount(const Lesson &lesson) const;
    // The student's packages, in snapshot order.
    QList<LessonPackage> packagesForStudent(const QString &studentId) const;

private:
    void indexStudents();
    void indexLessons();
    void sumLessonPayments();
    void indexPackages();

    Data m_data;
    QHash<QString, qsizetype> m_studentIndex;
    QHash<QString, qsizetype> m_lessonIndex;
    QHash<QString, qint64> m_lessonPaidAmounts;
    QHash<QString, QList<qsizetype>> m_packageIndexes;
};

} // namespace kalinor
