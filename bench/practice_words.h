#pragma once

#include <span>
#include <string_view>

namespace kalinor::bench {

// The Russian words the generated practice is written with (UTF-8).
struct PracticeWords
{
    std::span<const std::string_view> surnames; // masculine forms
    std::span<const std::string_view> maleFirstNames;
    std::span<const std::string_view> femaleFirstNames;
    std::span<const std::string_view> malePatronymics;
    std::span<const std::string_view> femalePatronymics; // same order as the masculine ones
    std::span<const std::string_view> subjects;
    std::span<const std::string_view> levels;
    std::span<const std::string_view> lessonTopics;
    std::span<const std::string_view> seriesTopics;
    std::span<const std::string_view> homeworkTasks;
    std::span<const std::string_view> studentNotes;
    std::span<const std::string_view> expenseCategories;
    std::span<const std::string_view> expenseComments;
    std::span<const std::string_view> reminderTitles;
    std::span<const std::string_view> reminderDueLabels;
};

const PracticeWords &practiceWords();

} // namespace kalinor::bench
