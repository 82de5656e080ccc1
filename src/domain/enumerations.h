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
enum class MessageRecipient { student, contactPerson };
enum class LessonPricingMode { hourly, fixed };
enum class LessonDiscountType { percent, fixed };

template<typename E>
struct EnumEntry
{
    E value;
    std::string_view storedName; // ASCII
    std::string_view label; // UTF-8, empty when the value has no label
};

template<typename E>
struct EnumTable;

#define KALINOR_ENUM_TABLE(Enum, ...)                                                              \
    template<>                                                                                     \
    struct EnumTable<Enum>                                                                         \
    {                                                                                              \
        static constexpr std::array entries{__VA_ARGS__};                                          \
    }

KALINOR_ENUM_TABLE(StudentStatus, EnumEntry<StudentStatus>{StudentStatus::active, "active", "активен"},
                   EnumEntry<StudentStatus>{StudentStatus::paused, "paused", "пауза"},
                   EnumEntry<StudentStatus>{StudentStatus::archived, "archived", "архив"});
KALINOR_ENUM_TABLE(ContractParty,
                   EnumEntry<ContractParty>{ContractParty::student, "student", "Ученик"},
                   EnumEntry<ContractParty>{ContractParty::contactPerson, "contactPerson",
                                            "Контактное лицо"});
KALINOR_ENUM_TABLE(LessonStatus,
                   EnumEntry<LessonStatus>{LessonStatus::planned, "planned", "запланировано"},
                   EnumEntry<LessonStatus>{LessonStatus::completed, "completed", "проведено"},
                   EnumEntry<LessonStatus>{LessonStatus::canceled, "canceled", "отменено"},
                   EnumEntry<LessonStatus>{LessonStatus::moved, "moved", "перенесено"});
KALINOR_ENUM_TABLE(PaymentStatus,
                   EnumEntry<PaymentStatus>{PaymentStatus::unpaid, "unpaid", "не оплачено"},
                   EnumEntry<PaymentStatus>{PaymentStatus::paid, "paid", "оплачено"},
                   EnumEntry<PaymentStatus>{PaymentStatus::prepaid, "prepaid", "предоплата"},
                   EnumEntry<PaymentStatus>{PaymentStatus::inPackage, "inPackage", "в абонементе"});
KALINOR_ENUM_TABLE(PaymentPurpose,
                   EnumEntry<PaymentPurpose>{PaymentPurpose::lesson, "lesson", "занятие"},
                   EnumEntry<PaymentPurpose>{PaymentPurpose::prepayment, "prepayment", "предоплата"},
                   EnumEntry<PaymentPurpose>{PaymentPurpose::package, "package", "абонемент"},
                   EnumEntry<PaymentPurpose>{PaymentPurpose::subscription, "subscription",
                                             "подписка"});
KALINOR_ENUM_TABLE(PaymentPayerType,
                   EnumEntry<PaymentPayerType>{PaymentPayerType::individual, "individual", "физлицо"},
                   EnumEntry<PaymentPayerType>{PaymentPayerType::legalEntity, "legalEntity",
                                               "юрлицо/ИП"});
KALINOR_ENUM_TABLE(PaymentState, EnumEntry<PaymentState>{PaymentState::pending, "pending", ""},
                   EnumEntry<PaymentState>{PaymentState::paid, "paid", ""},
                   EnumEntry<PaymentState>{PaymentState::failed, "failed", ""},
                   EnumEntry<PaymentState>{PaymentState::refunded, "refunded", ""});
KALINOR_ENUM_TABLE(PaymentProvider,
                   EnumEntry<PaymentProvider>{PaymentProvider::manual, "manual", "вручную"},
                   EnumEntry<PaymentProvider>{PaymentProvider::robokassa, "robokassa", "Robokassa"});
KALINOR_ENUM_TABLE(HomeworkStatus,
                   EnumEntry<HomeworkStatus>{HomeworkStatus::assigned, "assigned", "задано"},
                   EnumEntry<HomeworkStatus>{HomeworkStatus::done, "done", "выполнено"},
                   EnumEntry<HomeworkStatus>{HomeworkStatus::skipped, "skipped", "пропущено"});
KALINOR_ENUM_TABLE(LessonPackageStatus,
                   EnumEntry<LessonPackageStatus>{LessonPackageStatus::active, "active", "активен"},
                   EnumEntry<LessonPackageStatus>{LessonPackageStatus::finished, "finished",
                                                  "использован"},
                   EnumEntry<LessonPackageStatus>{LessonPackageStatus::expired, "expired", "истек"});
KALINOR_ENUM_TABLE(TaxRegime,
                   EnumEntry<TaxRegime>{TaxRegime::none, "none", "Налоги не считаются"},
                   EnumEntry<TaxRegime>{TaxRegime::npd, "npd", "НПД / Самозанятый"},
                   EnumEntry<TaxRegime>{TaxRegime::usnIncome, "usnIncome", "УСН доходы"},
                   EnumEntry<TaxRegime>{TaxRegime::custom, "custom", "Свой налоговый режим"});
KALINOR_ENUM_TABLE(MessageRecipient,
                   EnumEntry<MessageRecipient>{MessageRecipient::student, "student", "Ученик"},
                   EnumEntry<MessageRecipient>{MessageRecipient::contactPerson, "contactPerson",
                                               "Контактное лицо"});
KALINOR_ENUM_TABLE(LessonPricingMode,
                   EnumEntry<LessonPricingMode>{LessonPricingMode::hourly, "hourly", ""},
                   EnumEntry<LessonPricingMode>{LessonPricingMode::fixed, "fixed", ""});
KALINOR_ENUM_TABLE(LessonDiscountType,
                   EnumEntry<LessonDiscountType>{LessonDiscountType::percent, "percent", ""},
                   EnumEntry<LessonDiscountType>{LessonDiscountType::fixed, "fixed", ""});

#undef KALINOR_ENUM_TABLE

namespace detail {
template<typename E>
constexpr const EnumEntry<E> &enumEntry(E value)
{
    for (const auto &entry : EnumTable<E>::entries) {
        if (entry.value == value)
            return entry;
    }
    return EnumTable<E>::entries.front(); // unreachable for a valid value
}
} // namespace detail

// The values of an enumeration in declared order.
template<typename E>
constexpr auto enumValues()
{
    std::array<E, EnumTable<E>::entries.size()> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = EnumTable<E>::entries[i].value;
    return values;
}

template<typename E>
constexpr std::string_view storedNameView(E value)
{
    return detail::enumEntry(value).storedName;
}

template<typename E>
QString toStoredName(E value)
{
    const auto name = storedNameView(value);
    return QLatin1StringView(name.data(), qsizetype(name.size()));
}

template<typename E>
QString label(E value)
{
    const auto text = detail::enumEntry(value).label;
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The value stored under `name`, or none when no value of E has that name.
template<typename E>
std::optional<E> fromStoredName(QAnyStringView name)
{
    for (const auto &entry : EnumTable<E>::entries) {
        const QLatin1StringView stored(entry.storedName.data(), qsizetype(entry.storedName.size()));
        if (QAnyStringView::equal(name, stored))
            return entry.value;
    }
    return std::nullopt;
}

} // namespace kalinor
