/*
 * Tests how lesson service options are built for choosing a lesson's service. lessonServiceOptions
 * lists the workspace's non-archived services, those with the given student's own terms first and
 * each group sorted by lower-cased name; defaultLessonServiceOption picks one to preselect;
 * lessonPriceExplanation renders a price's arithmetic as text. Each option pairs the catalogue
 * service with the student's terms, and its price rule and default discount come from the terms
 * where they are set and from the catalogue otherwise.
 */
#include "domain/lesson_service_selection.h"
#include "domain/tutor_workspace.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace kalinor {
namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Every service gets a fixed 1000 rule and a 60-minute default, so a test can tell the catalogue
// rule from a student's own; normalizedName is filled through normalizeServiceName like real data.
TeachingService service(const char *id, const char *name, bool archived = false)
{
    TeachingService svc;
    svc.id = s(id);
    svc.name = s(name);
    svc.normalizedName = normalizeServiceName(svc.name);
    svc.defaultDurationMinutes = 60;
    svc.priceRule = {LessonPricingMode::fixed, 1000};
    svc.isArchived = archived;
    return svc;
}

StudentService terms(const char *studentId, const char *serviceId,
                     std::optional<LessonPriceRule> rule = {},
                     std::optional<LessonDiscount> discount = {})
{
    // The terms id is the student id and service id concatenated, enough to keep ids distinct
    // within a test; the rule and discount stay empty unless given.
    return {s(studentId) + s(serviceId), s(studentId), s(serviceId), rule, discount};
}

QStringList names(const QList<LessonServiceOption> &options)
{
    QStringList result;
    for (const auto &option : options)
        result.append(option.service.name);
    return result;
}

TEST(LessonServiceOptions, IndividualTermsFirstThenByLowerCaseName)
{
    TutorWorkspace::Data data;
    data.services = {service("eng", "Английский"), service("alg", "алгебра"),
                     service("math", "Математика"), service("old", "Черчение", true)};
    data.studentServices = {
        terms("st-1", "math", LessonPriceRule {LessonPricingMode::hourly, 1800}),
        terms("st-1", "old"), terms("st-2", "eng")};
    const TutorWorkspace workspace(std::move(data));

    // Математика leads because st-1 has terms for it; the rest follow by lower-cased name, so
    // алгебра comes before Английский, which a case-sensitive comparison would reverse. Черчение
    // is archived and left out although st-1 has terms for it.
    const auto options = lessonServiceOptions(workspace, s("st-1"));
    EXPECT_EQ(names(options), (QStringList {s("Математика"), s("алгебра"), s("Английский")}));
    ASSERT_TRUE(options[0].studentService.has_value());
    // priceRule() returns the student's hourly 1800 rule in place of the catalogue's fixed 1000.
    EXPECT_EQ(options[0].priceRule(), (LessonPriceRule {LessonPricingMode::hourly, 1800}));
    EXPECT_FALSE(options[1].studentService.has_value());

    // Without a student nobody's terms are attached.
    const auto anonymous = lessonServiceOptions(workspace, std::nullopt);
    EXPECT_EQ(names(anonymous), (QStringList {s("алгебра"), s("Английский"), s("Математика")}));
    for (const auto &option : anonymous)
        EXPECT_FALSE(option.studentService.has_value());
}

TEST(LessonServiceOptions, CatalogueRuleWithStudentDiscount)
{
    TutorWorkspace::Data data;
    data.services = {service("math", "Математика")};
    const LessonDiscount discount {LessonDiscountType::percent, 10};
    data.studentServices = {terms("st-1", "math", std::nullopt, discount)};
    const TutorWorkspace workspace(std::move(data));

    const auto options = lessonServiceOptions(workspace, s("st-1"));
    ASSERT_EQ(options.size(), 1);
    // Terms that set only a discount leave the catalogue's fixed 1000 rule in force while
    // supplying the discount; a student with no terms gets no default discount.
    EXPECT_EQ(options[0].priceRule(), (LessonPriceRule {LessonPricingMode::fixed, 1000}));
    EXPECT_EQ(options[0].defaultDiscount(), discount);
    EXPECT_EQ(lessonServiceOptions(workspace, s("st-2"))[0].defaultDiscount(), std::nullopt);
}

TEST(DefaultLessonServiceOption, Choice)
{
    const LessonServiceOption plainA {service("a", "A"), std::nullopt};
    const LessonServiceOption plainB {service("b", "B"), std::nullopt};
    const LessonServiceOption withTermsC {service("c", "C"), terms("st", "c")};
    const LessonServiceOption withTermsD {service("d", "D"), terms("st", "d")};

    // A single option is chosen even without terms; otherwise an option is chosen only when
    // exactly one carries terms. Several options with terms, or none at all, give nothing, as does
    // an empty list.
    struct Case
    {
        QList<LessonServiceOption> options;
        std::optional<QString> expected;
    } cases[] = {
        {{plainA}, s("a")}, // the only option, even without terms
        {{plainA, plainB}, std::nullopt},
        {{withTermsC, plainA}, s("c")},
        {{withTermsC, withTermsD, plainA}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto &c : cases) {
        const auto chosen = defaultLessonServiceOption(c.options);
        EXPECT_EQ(chosen ? std::optional(chosen->service.id) : std::nullopt, c.expected)
            << c.options.size() << " options";
    }
}

TEST(LessonPriceExplanation, Texts)
{
    // The expected texts show an hourly rate times minutes or a fixed amount alone, then the
    // discount as percent or amount, kept nominal even when it exceeds the price, then the final
    // amount after the equals sign, e.g. 125000 × 1 / 60 = 2083.33 shown as 2083. Amounts are
    // grouped in threes.
    struct Case
    {
        LessonPriceRule rule;
        qint64 minutes;
        std::optional<LessonDiscount> discount;
        const char *expected;
    } cases[] = {
        {{LessonPricingMode::hourly, 1500},
         90,
         LessonDiscount {LessonDiscountType::percent, 10},
         "1 500 ₽/час × 90 минут − 10% = 2 025 ₽"},
        {{LessonPricingMode::fixed, 2000},
         60,
         LessonDiscount {LessonDiscountType::fixed, 300},
         "2 000 ₽ − 300 ₽ = 1 700 ₽"},
        {{LessonPricingMode::fixed, 500},
         60,
         LessonDiscount {LessonDiscountType::fixed, 800},
         "500 ₽ − 800 ₽ = 0 ₽"}, // the nominal discount is shown
        {{LessonPricingMode::fixed, 950}, 60, std::nullopt, "950 ₽ = 950 ₽"},
        {{LessonPricingMode::hourly, 125000},
         1,
         std::nullopt,
         "125 000 ₽/час × 1 минут = 2 083 ₽"},
        {{LessonPricingMode::fixed, 1200},
         60,
         LessonDiscount {LessonDiscountType::percent, 0},
         "1 200 ₽ − 0% = 1 200 ₽"},
        {{LessonPricingMode::fixed, 1234567},
         60,
         LessonDiscount {LessonDiscountType::fixed, 0},
         "1 234 567 ₽ − 0 ₽ = 1 234 567 ₽"},
    };
    for (const auto &c : cases) {
        // The breakdown comes from calculateLessonPrice, so each explanation is checked against a
        // real result rather than a hand-made one.
        const auto breakdown = calculateLessonPrice(c.rule, c.minutes, c.discount);
        EXPECT_EQ(lessonPriceExplanation(breakdown, c.rule, c.minutes, c.discount), s(c.expected));
    }
    // The signs are U+2212 and U+00D7, not a hyphen and a letter x.
    const QString text = lessonPriceExplanation({2250, 2025}, {LessonPricingMode::hourly, 1500}, 90,
                                                LessonDiscount {LessonDiscountType::percent, 10});
    EXPECT_TRUE(text.contains(QChar(0x2212)));
    EXPECT_TRUE(text.contains(QChar(0x00D7)));
}

} // namespace
} // namespace kalinor
