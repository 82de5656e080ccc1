/*
 * Defines the program's enumerations and, for each, a constexpr table pairing every value with its
 * stored name and its display label. The generic functions look a value up by a linear scan of its
 * table: stored name and label going out, value coming back from a stored name, and the list of
 * values in table order. Every one of them needs an EnumTable specialization for its type. The
 * primary template is only declared, so using an enumeration without a table fails to compile.
 */
#pragma once

#include <QAnyStringView>
#include <QLatin1StringView>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace kalinor {

// Every enumeration is stored (database, backup, CSV) under the name of its value and shown
// under a short Russian label. The tables below are the single source of both, in declared order.

enum class StudentStatus { active, paused, archived };
enum class ContractParty { student, contactPerson };
enum class LessonStatus { planned, completed, canceled, moved };
enum class PaymentStatus { unpaid, paid, prepaid, inPackage };
enum class PaymentPurpose { lesson, prepayment, package, subscription };
enum class PaymentPayerType { individual, legalEntity };
enum class PaymentState { pending, paid, failed, refunded };
enum class PaymentProvider { manual, robokassa };
enum class HomeworkStatus { assigned, done, skipped };
enum class LessonPackageStatus { active, finished, expired };
enum class TaxRegime { none, npd, usnIncome, custom };
// Shares its stored names and labels with ContractParty; the two are separate types, so a value of
// one never converts to the other.
enum class MessageRecipient { student, contactPerson };
enum class LessonPricingMode { hourly, fixed };
enum class LessonDiscountType { percent, fixed };

// One row of a table; both views point at string literals, so they stay valid for the whole run of
// the program.
template<typename E> struct EnumEntry
{
    E value;
    std::string_view storedName; // ASCII
    std::string_view label; // UTF-8, empty when the value has no label
};

// Declared but never defined: only the specializations below exist.
template<typename E> struct EnumTable;

template<> struct EnumTable<StudentStatus>
{
    using E = StudentStatus;
    // Stored names are what the database, backups and CSV hold, so renaming one makes
    // fromStoredName return none for data written earlier; a label may change freely.
    static constexpr std::array<EnumEntry<E>, 3> entries {{
        {E::active, "active", "активен"},
        {E::paused, "paused", "пауза"},
        {E::archived, "archived", "архив"},
    }};
};

template<> struct EnumTable<ContractParty>
{
    using E = ContractParty;
    static constexpr std::array<EnumEntry<E>, 2> entries {{
        {E::student, "student", "Ученик"},
        {E::contactPerson, "contactPerson", "Контактное лицо"},
    }};
};

template<> struct EnumTable<LessonStatus>
{
    using E = LessonStatus;
    // Row order is the declared order, and enumValues returns the values in this order.
    static constexpr std::array<EnumEntry<E>, 4> entries {{
        {E::planned, "planned", "запланировано"},
        {E::completed, "completed", "проведено"},
        {E::canceled, "canceled", "отменено"},
        {E::moved, "moved", "перенесено"},
    }};
};

template<> struct EnumTable<PaymentStatus>
{
    using E = PaymentStatus;
    static constexpr std::array<EnumEntry<E>, 4> entries {{
        {E::unpaid, "unpaid", "не оплачено"},
        {E::paid, "paid", "оплачено"},
        {E::prepaid, "prepaid", "предоплата"},
        {E::inPackage, "inPackage", "в абонементе"},
    }};
};

template<> struct EnumTable<PaymentPurpose>
{
    using E = PaymentPurpose;
    static constexpr std::array<EnumEntry<E>, 4> entries {{
        {E::lesson, "lesson", "занятие"},
        {E::prepayment, "prepayment", "предоплата"},
        {E::package, "package", "абонемент"},
        {E::subscription, "subscription", "подписка"},
    }};
};

template<> struct EnumTable<PaymentPayerType>
{
    using E = PaymentPayerType;
    static constexpr std::array<EnumEntry<E>, 2> entries {{
        {E::individual, "individual", "физлицо"},
        {E::legalEntity, "legalEntity", "юрлицо/ИП"},
    }};
};

template<> struct EnumTable<PaymentState>
{
    using E = PaymentState;
    // Every label here is empty, so label() gives an empty QString for each PaymentState value.
    static constexpr std::array<EnumEntry<E>, 4> entries {{
        {E::pending, "pending", ""},
        {E::paid, "paid", ""},
        {E::failed, "failed", ""},
        {E::refunded, "refunded", ""},
    }};
};

template<> struct EnumTable<PaymentProvider>
{
    using E = PaymentProvider;
    static constexpr std::array<EnumEntry<E>, 2> entries {{
        {E::manual, "manual", "вручную"},
        {E::robokassa, "robokassa", "Robokassa"},
    }};
};

template<> struct EnumTable<HomeworkStatus>
{
    using E = HomeworkStatus;
    static constexpr std::array<EnumEntry<E>, 3> entries {{
        {E::assigned, "assigned", "задано"},
        {E::done, "done", "выполнено"},
        {E::skipped, "skipped", "пропущено"},
    }};
};

template<> struct EnumTable<LessonPackageStatus>
{
    using E = LessonPackageStatus;
    // The stored name "active" also appears in StudentStatus; lookups are per type, so the two
    // never clash.
    static constexpr std::array<EnumEntry<E>, 3> entries {{
        {E::active, "active", "активен"},
        {E::finished, "finished", "использован"},
        {E::expired, "expired", "истек"},
    }};
};

template<> struct EnumTable<TaxRegime>
{
    using E = TaxRegime;
    static constexpr std::array<EnumEntry<E>, 4> entries {{
        {E::none, "none", "Налоги не считаются"},
        {E::npd, "npd", "НПД / Самозанятый"},
        {E::usnIncome, "usnIncome", "УСН доходы"},
        {E::custom, "custom", "Свой налоговый режим"},
    }};
};

template<> struct EnumTable<MessageRecipient>
{
    using E = MessageRecipient;
    static constexpr std::array<EnumEntry<E>, 2> entries {{
        {E::student, "student", "Ученик"},
        {E::contactPerson, "contactPerson", "Контактное лицо"},
    }};
};

template<> struct EnumTable<LessonPricingMode>
{
    using E = LessonPricingMode;
    static constexpr std::array<EnumEntry<E>, 2> entries {{
        {E::hourly, "hourly", ""},
        {E::fixed, "fixed", ""},
    }};
};

template<> struct EnumTable<LessonDiscountType>
{
    using E = LessonDiscountType;
    static constexpr std::array<EnumEntry<E>, 2> entries {{
        {E::percent, "percent", ""},
        {E::fixed, "fixed", ""},
    }};
};

namespace detail {
// Scans the table in order and returns the first row whose value matches.
template<typename E> constexpr const EnumEntry<E> &enumEntry(E value)
{
    for (const auto &entry : EnumTable<E>::entries) {
        if (entry.value == value)
            return entry;
    }
    // Reached only by a value missing from the table, such as one cast from an out-of-range
    // integer, which then gets the first row's names.
    return EnumTable<E>::entries.front(); // unreachable for a valid value
}
} // namespace detail

// The values of an enumeration in declared order.
template<typename E> constexpr auto enumValues()
{
    // The array length comes from the table, so adding a row needs no change here.
    std::array<E, EnumTable<E>::entries.size()> values {};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = EnumTable<E>::entries[i].value;
    return values;
}

template<typename E> constexpr std::string_view storedNameView(E value)
{
    return detail::enumEntry(value).storedName;
}

template<typename E> QString toStoredName(E value)
{
    const auto name = storedNameView(value);
    // The ASCII view is converted to QString as Latin-1, which matches ASCII for these names.
    return QLatin1StringView(name.data(), qsizetype(name.size()));
}

template<typename E> QString label(E value)
{
    const auto text = detail::enumEntry(value).label;
    // A row with an empty label yields an empty QString.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The value stored under `name`, or none when no value of E has that name.
template<typename E> std::optional<E> fromStoredName(QAnyStringView name)
{
    for (const auto &entry : EnumTable<E>::entries) {
        const QLatin1StringView stored(entry.storedName.data(), qsizetype(entry.storedName.size()));
        // The comparison is exact and case-sensitive: "Active" gives none for StudentStatus.
        // `name` may be in any encoding QAnyStringView accepts.
        if (QAnyStringView::equal(name, stored))
            return entry.value;
    }
    return std::nullopt;
}

} // namespace kalinor
