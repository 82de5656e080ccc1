/*
 * Generates a planned student's personal details from the shared dice and word lists: a surname in
 * the gender's form, a first name, usually a patronymic, a phone or messenger contact, often a
 * contact person, and sometimes a note. Every value is drawn from the dice in a fixed order, so
 * the same seed yields the same people, and adding, removing or reordering a draw changes every
 * draw after it.
 */
#include "practice_people.h"

#include "practice_words.h"

#include <cstdio>
#include <initializer_list>

namespace kalinor::bench {

namespace {

using namespace std::string_view_literals;

// Gives the feminine form of a surname: the endings ов, ев, ёв and ин gain а, ий is replaced by
// ая, and any other surname is returned unchanged.
std::string feminineSurname(std::string_view surname)
{
    for (const std::string_view ending : {"ов"sv, "ев"sv, "ёв"sv, "ин"sv}) {
        if (surname.ends_with(ending))
            return std::string(surname) + "а";
    }
    if (surname.ends_with("ий"sv))
        return std::string(surname.substr(0, surname.size() - "ий"sv.size())) + "ая";
    return std::string(surname);
}

// Joins only the non-empty parts with single spaces, so a missing middle name leaves no double or
// trailing space.
std::string joinedName(std::initializer_list<const std::string *> parts)
{
    std::string joined;
    for (const std::string *part : parts) {
        if (part->empty())
            continue;
        if (!joined.empty())
            joined += ' ';
        joined += *part;
    }
    return joined;
}

std::string firstName(Dice &dice, bool female)
{
    const PracticeWords &words = practiceWords();
    return std::string(dice.pick(female ? words.femaleFirstNames : words.maleFirstNames));
}

std::string patronymic(Dice &dice, bool female)
{
    const PracticeWords &words = practiceWords();
    // One index serves both lists, so the female patronymics must be at least as long as the male
    // ones and in the same order.
    const std::size_t i = dice.index(words.malePatronymics.size());
    return std::string(female ? words.femalePatronymics[i] : words.malePatronymics[i]);
}

std::string phoneNumber(Dice &dice)
{
    char text[64];
    // Four draws fill the number; for example 5, 42, 7 and 3 give "+7 905 042-07-03".
    std::snprintf(text, sizeof text, "+7 9%02d %03d-%02d-%02d", dice.between(0, 99),
                  dice.between(0, 999), dice.between(0, 99), dice.between(0, 99));
    return text;
}

void addGuardian(PlannedStudent &student, Dice &dice, std::string_view surname)
{
    // Three in four contact persons are women, nine in ten of them mothers and the rest
    // grandmothers; a woman gets the feminine form of the student's base surname whatever the
    // student's gender.
    const bool mother = dice.chance(0.75);
    student.guardianRole = mother ? (dice.chance(0.9) ? "мама" : "бабушка") : "папа";
    student.guardianLastName = mother ? feminineSurname(surname) : std::string(surname);
    student.guardianFirstName = firstName(dice, mother);
    student.guardianMiddleName = patronymic(dice, mother);
    student.guardianPhone = phoneNumber(dice);
    // Otherwise the contract party keeps the default that PlannedStudent holds.
    if (dice.chance(0.9))
        student.contractParty = ContractParty::contactPerson;
}

} // namespace

void describePerson(PlannedStudent &student, Dice &dice, int number)
{
    const bool female = dice.chance(0.55);
    const std::string_view surname = dice.pick(practiceWords().surnames);
    student.lastName = female ? feminineSurname(surname) : std::string(surname);
    student.firstName = firstName(dice, female);
    if (dice.chance(0.85))
        student.middleName = patronymic(dice, female);
    // Students without a phone get a handle made distinct by their number: number 17 gives "tg:
    // @learner1017".
    student.contact =
        dice.chance(0.8) ? phoneNumber(dice) : "tg: @learner" + std::to_string(1000 + number);
    if (dice.chance(0.7))
        addGuardian(student, dice, surname);
    if (dice.chance(0.3))
        student.note = dice.pick(practiceWords().studentNotes);
}

std::string PlannedStudent::fullName() const
{
    return joinedName({&lastName, &firstName, &middleName});
}

std::string PlannedStudent::guardianFullName() const
{
    return joinedName({&guardianLastName, &guardianFirstName, &guardianMiddleName});
}

} // namespace kalinor::bench
