/*
 * Checks that every enumeration yields its values in declared order with the expected stored names
 * and display labels, and that reading a stored name accepts only exact text. The helpers walk
 * enumValues<E>() and map each value through toStoredName or label, so adding, reordering or
 * renaming a value changes the vector being compared. Stored names are unique only within one
 * enumeration: active and student, for instance, appear in two enumerations each.
 */
#include "domain/enumerations.h"

#include "support/printers.h"

#include <gtest/gtest.h>

#include <vector>

namespace kalinor {
namespace {

// Collects the stored name of each value of E, in the order enumValues<E>() yields them.
template<typename E> std::vector<QString> storedNames()
{
    std::vector<QString> names;
    for (E value : enumValues<E>())
        names.push_back(toStoredName(value));
    return names;
}

// Same walk as storedNames, but collects each value's display label.
template<typename E> std::vector<QString> labels()
{
    std::vector<QString> texts;
    for (E value : enumValues<E>())
        texts.push_back(label(value));
    return texts;
}

// Builds QStrings from UTF-8 literals so that expected Cyrillic labels compare correctly against
// the QString results.
std::vector<QString> texts(std::initializer_list<const char *> utf8)
{
    std::vector<QString> result;
    for (const char *text : utf8)
        result.push_back(QString::fromUtf8(text));
    return result;
}

// PaymentState, LessonPricingMode and LessonDiscountType are checked here only for their stored
// names.
TEST(Enumerations, StoredNamesAndLabelsInDeclaredOrder)
{
    EXPECT_EQ(storedNames<StudentStatus>(), texts({"active", "paused", "archived"}));
    EXPECT_EQ(labels<StudentStatus>(), texts({"активен", "пауза", "архив"}));
    EXPECT_EQ(storedNames<ContractParty>(), texts({"student", "contactPerson"}));
    EXPECT_EQ(labels<ContractParty>(), texts({"Ученик", "Контактное лицо"}));
    EXPECT_EQ(storedNames<LessonStatus>(), texts({"planned", "completed", "canceled", "moved"}));
    EXPECT_EQ(labels<LessonStatus>(),
              texts({"запланировано", "проведено", "отменено", "перенесено"}));
    EXPECT_EQ(storedNames<PaymentStatus>(), texts({"unpaid", "paid", "prepaid", "inPackage"}));
    EXPECT_EQ(labels<PaymentStatus>(),
              texts({"не оплачено", "оплачено", "предоплата", "в абонементе"}));
    EXPECT_EQ(storedNames<PaymentPurpose>(),
              texts({"lesson", "prepayment", "package", "subscription"}));
    EXPECT_EQ(labels<PaymentPurpose>(), texts({"занятие", "предоплата", "абонемент", "подписка"}));
    EXPECT_EQ(storedNames<PaymentPayerType>(), texts({"individual", "legalEntity"}));
    EXPECT_EQ(labels<PaymentPayerType>(), texts({"физлицо", "юрлицо/ИП"}));
    EXPECT_EQ(storedNames<PaymentState>(), texts({"pending", "paid", "failed", "refunded"}));
    EXPECT_EQ(storedNames<PaymentProvider>(), texts({"manual", "robokassa"}));
    EXPECT_EQ(labels<PaymentProvider>(), texts({"вручную", "Robokassa"}));
    EXPECT_EQ(storedNames<HomeworkStatus>(), texts({"assigned", "done", "skipped"}));
    EXPECT_EQ(labels<HomeworkStatus>(), texts({"задано", "выполнено", "пропущено"}));
    EXPECT_EQ(storedNames<LessonPackageStatus>(), texts({"active", "finished", "expired"}));
    EXPECT_EQ(labels<LessonPackageStatus>(), texts({"активен", "использован", "истек"}));
    EXPECT_EQ(storedNames<TaxRegime>(), texts({"none", "npd", "usnIncome", "custom"}));
    EXPECT_EQ(
        labels<TaxRegime>(),
        texts({"Налоги не считаются", "НПД / Самозанятый", "УСН доходы", "Свой налоговый режим"}));
    EXPECT_EQ(storedNames<MessageRecipient>(), texts({"student", "contactPerson"}));
    EXPECT_EQ(labels<MessageRecipient>(), texts({"Ученик", "Контактное лицо"}));
    EXPECT_EQ(storedNames<LessonPricingMode>(), texts({"hourly", "fixed"}));
    EXPECT_EQ(storedNames<LessonDiscountType>(), texts({"percent", "fixed"}));
}

// fromStoredName returns an optional: the matching value, or nullopt for any text that is not
// exactly a stored name, the empty text included.
TEST(Enumerations, ReadingStoredNames)
{
    // Reading accepts both a QString and a UTF-8 string view.
    EXPECT_EQ(fromStoredName<PaymentStatus>(QStringLiteral("inPackage")), PaymentStatus::inPackage);
    EXPECT_EQ(fromStoredName<PaymentPayerType>(QUtf8StringView("legalEntity")),
              PaymentPayerType::legalEntity);
    // Names are matched exactly: another case, spaces or a label are not a stored name.
    for (const char *bad : {"InPackage", "inpackage", " paid", "оплачено", ""})
        EXPECT_EQ(fromStoredName<PaymentStatus>(QUtf8StringView(bad)), std::nullopt) << bad;
}

} // namespace
} // namespace kalinor
