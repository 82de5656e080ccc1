// The students page on a heavy practice (offscreen): the roster built and first painted, wide
// (the list of rows beside the selected card) and narrow (the cards), and updated after one
// student's note is changed, from the controller's announcement of the new snapshot until the
// page has handled and painted all it brought; the snapshot's refresh (the store's write and
// reload, up to the announcement) is timed on its own. Then the profile of the student with the
// most lessons, from the call until its first frame is painted. Beside them, a repaint of the
// unchanged window.

#include "heavy_practice.h"
#include "ui_timing.h"

#include "ui/documents/document_inputs.h"
#include "ui/students/student_profile_dialog.h"
#include "ui/students/students_page.h"

#include <QDialog>
#include <QHash>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace kalinor::bench {

namespace {

constexpr QSize narrowSize(700, 820);

// The student with the most lessons.
Student busiestStudent(const TutorWorkspace &workspace)
{
    QHash<QString, int> lessons;
    for (const Lesson &lesson : workspace.lessons())
        ++lessons[lesson.studentId];
    const Student *best = nullptr;
    for (const Student &student : workspace.students()) {
        if (!best || lessons.value(student.id) > lessons.value(best->id))
            best = &student;
    }
    if (!best)
        throw std::runtime_error("the practice has no students");
    return *best;
}

// The student as the edit form would save it unchanged.
StudentDraft draftOf(const Student &student)
{
    StudentDraft draft;
    draft.name = student.name;
    draft.lastName = student.lastName;
    draft.firstName = student.firstName;
    draft.middleName = student.middleName;
    draft.contact = student.contact;
    draft.subject = student.subject;
    draft.defaultPrice = student.defaultPrice;
    draft.note = student.note;
    draft.status = student.status;
    draft.contactPersonName = student.contactPersonName;
    draft.contactPersonLastName = student.contactPersonLastName;
    draft.contactPersonFirstName = student.contactPersonFirstName;
    draft.contactPersonMiddleName = student.contactPersonMiddleName;
    draft.contactPersonRole = student.contactPersonRole;
    draft.contactPersonPhone = student.contactPersonPhone;
    draft.contractParty = student.contractParty;
    return draft;
}

// A new students page in its own window of `size`, to its first painted frame.
void openRoster(Fixture &fixture, benchmark::State &state, QSize size)
{
    timeFirstPaint(state, size, [&fixture] {
        return std::make_unique<StudentsPage>(*fixture.controller, fixture.clock, [] {});
    });
}

// The first student's note changed while the shell of `size` shows the roster, and changed back
// outside the timing: the page's update (from the announcement until it has handled everything
// the change brought, its painting included), or the snapshot's refresh (from the call until
// the announcement).
void changeNote(Fixture &fixture, benchmark::State &state, QSize size, bool snapshotOnly)
{
    const auto shell = fixture.shell();
    shell->resize(size);
    shell->selectPage(1);
    settle();
    if (!qobject_cast<StudentsPage *>(shell->currentPage()))
        throw std::runtime_error("the shell's second page is not the roster");
    const Student student = fixture.controller->workspace()->students().constFirst();
    StudentDraft changed = draftOf(student);
    changed.note = student.note + QStringLiteral(" (изменено)");
    for (auto _ : state) {
        Stopwatch call;
        call.start();
        fixture.controller->updateStudent(student.id, changed);
        const double snapshotMs = call.wallMs() - fixture.announced.wallMs();
        settle(false);
        if (snapshotOnly)
            state.SetIterationTime(snapshotMs / 1000);
        else
            record(state, fixture.announced);
        settle();
        fixture.controller->updateStudent(student.id, draftOf(student));
        settle();
    }
}

// The profile of the student with the most lessons over the shell, from the call until the
// dialog has painted its first frame.
void openProfile(Fixture &fixture, benchmark::State &state)
{
    const auto shell = fixture.shell();
    shell->selectPage(1);
    settle();
    const Student student = busiestStudent(*fixture.controller->workspace());
    for (auto _ : state) {
        Stopwatch watch;
        watch.start();
        auto closed = showStudentProfileDialog(
            shell.get(),
            {student, fixture.controller->workspace(), fixture.controller.get(), fixture.clock,
             [] {}, documentInputs(*fixture.controller, fixture.clock)});
        auto *dialog = shell->findChild<QDialog *>(QStringLiteral("student-profile"));
        if (!dialog)
            throw std::runtime_error("the profile did not open");
        const PaintCounter counter(dialog);
        untilPainted(counter, 0);
        record(state, watch);
        dialog->reject();
        settle();
    }
}

void registerBenchmarks(Fixture &fixture)
{
    const auto add = [&fixture](const std::string &name, int iterations, auto run) {
        addScreenBenchmark(fixture, name, iterations, run);
    };
    add("BM_WindowRepaint", 10, repaintWindow);
    for (const auto &[size, name] : {std::pair {windowSize, "Wide"}, {narrowSize, "Narrow"}}) {
        add(std::string("BM_Roster") + name + "FirstPaint", 3,
            [size](Fixture &f, benchmark::State &s) { openRoster(f, s, size); });
        add(std::string("BM_Roster") + name + "NoteUpdate", 5,
            [size](Fixture &f, benchmark::State &s) { changeNote(f, s, size, false); });
    }
    add("BM_RosterNoteSnapshot", 5,
        [](Fixture &f, benchmark::State &s) { changeNote(f, s, windowSize, true); });
    add("BM_ProfileOpen", 5, openProfile);
}

void printSummary(const UiReporter &reporter, const TutorWorkspace &workspace)
{
    const QString busiest = busiestStudent(workspace).id;
    qsizetype lessons = 0;
    for (const Lesson &lesson : workspace.lessons())
        lessons += lesson.studentId == busiest ? 1 : 0;
    std::printf("\nmedians (TZ=%s, offscreen, wide %dx%d, narrow %dx%d; the profile of a student "
                "with %lld lessons), wall and UI thread CPU; ratios to the repaint of the "
                "unchanged window\n",
                std::getenv("TZ"), windowSize.width(), windowSize.height(), narrowSize.width(),
                narrowSize.height(), qint64(lessons));
    const MedianLines line {reporter};
    line("repaint of the unchanged window", "BM_WindowRepaint");
    for (const char *name : {"Wide", "Narrow"}) {
        const std::string built = std::string("roster ") + name + " built, first frame";
        const std::string updated = std::string("note changed: roster ") + name + " updated";
        line(built.c_str(), std::string("BM_Roster") + name + "FirstPaint", "BM_WindowRepaint");
        line(updated.c_str(), std::string("BM_Roster") + name + "NoteUpdate", "BM_WindowRepaint");
    }
    line("note changed: snapshot refresh (store)", "BM_RosterNoteSnapshot");
    line("profile of the busiest student, first frame", "BM_ProfileOpen", "BM_WindowRepaint");
}

} // namespace

} // namespace kalinor::bench

int main(int argc, char **argv)
{
    using namespace kalinor::bench;
    return runScreenBenchmarks(argc, argv, "kalinor_bench_students", registerBenchmarks,
                               [](const UiReporter &reporter, Fixture &fixture) {
                                   printSummary(reporter, *fixture.controller->workspace());
                               });
}
