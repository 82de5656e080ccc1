/*
 * Checks LocalTimeConverter against Qt's own local-time conversion and against parseStoredDateTime
 * and parseStoredDate. Each test sets the process time zone through TZ with ZoneInForce and builds
 * a converter inside that scope. It then feeds in moments or texts placed around the zone's
 * transitions. Results must match in raw bytes (sameBits) and in every property a caller can read
 * (described).
 */
#include "store/stored_time.h"

#include "support/printers.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

namespace kalinor {
namespace {

// Units are milliseconds, matching toMSecsSinceEpoch.
constexpr qint64 minute = 60 * 1000;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

// Puts TZ to `zone` for the life of the object, then back as it was.
class ZoneInForce
{
public:
    // Whether TZ was set is recorded before it is overwritten, so the destructor can choose
    // between restoring and unsetting it. tzset makes the C library reread TZ.
    explicit ZoneInForce(const char *zone)
        : m_wasSet(qEnvironmentVariableIsSet("TZ"))
        , m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Putting TZ back keeps later tests out of this zone.
    ~ZoneInForce()
    {
        if (m_wasSet)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    // A copy would restore TZ a second time from its own saved value.
    ZoneInForce(const ZoneInForce &) = delete;
    ZoneInForce &operator=(const ZoneInForce &) = delete;

private:
    bool m_wasSet;
    QByteArray m_previous;
};

// What a caller can ask of a local date-time.
QString described(const QDateTime &moment)
{
    return QStringLiteral("%1 kind %2 offset %3 dst %4 epoch %5 valid %6")
        .arg(moment.toString(Qt::ISODateWithMs))
        .arg(int(moment.timeSpec()))
        .arg(moment.offsetFromUtc())
        .arg(moment.isDaylightTime())
        .arg(moment.toMSecsSinceEpoch())
        .arg(moment.isValid());
}

// Compares the objects' bytes, which is stricter than QDateTime's operator==, since that compares
// only the instants.
bool sameBits(const QDateTime &a, const QDateTime &b)
{
    return std::memcmp(static_cast<const void *>(&a), static_cast<const void *>(&b), sizeof a) == 0;
}

// Moments around every transition of `zone` from 1970 to 2040 (a day either side of it every
// 15 minutes, and the milliseconds next to it), and every 7 h 13 min over those years, in a
// shuffled order so that the converter meets the days out of order and meets some again.
std::vector<qint64> momentsToCheck(const QTimeZone &zone)
{
    const qint64 from = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 to = QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    std::vector<qint64> moments;
    int transitions = 0;
    for (const auto &transition : zone.transitions(QDateTime::fromMSecsSinceEpoch(from, Qt::UTC),
                                                   QDateTime::fromMSecsSinceEpoch(to, Qt::UTC))) {
        ++transitions;
        const qint64 at = transition.atUtc.toMSecsSinceEpoch();
        // Covers a day either side of the transition in 15-minute steps: 193 moments each.
        for (qint64 step = -day; step <= day; step += 15 * minute)
            moments.push_back(at + step);
        // One millisecond either side, and about a second either side, cross the transition at
        // millisecond grain.
        for (const qint64 near : {-1001, -1, 1, 999})
            moments.push_back(at + near);
    }
    // More than 10 transitions must exist, so the zone's rules were found and the moments around
    // them are really checked.
    EXPECT_GT(transitions, 10) << zone.id().toStdString();
    // A 7 h 13 min step drifts against hours and days, so the grid meets every time of day.
    for (qint64 moment = from; moment < to; moment += 7 * hour + 13 * minute)
        moments.push_back(moment);
    // A fixed seed gives the same order on every run.
    std::shuffle(moments.begin(), moments.end(), std::mt19937(20261217));
    return moments;
}

TEST(LocalTimeConverter, GivesQtsOwnLocalTimeForEveryMoment)
{
    for (const char *zoneId : {"Europe/Moscow", "America/New_York", "Australia/Lord_Howe"}) {
        SCOPED_TRACE(zoneId);
        const ZoneInForce zone(zoneId);
        LocalTimeConverter converter;
        int mismatches = 0;
        for (const qint64 moment : momentsToCheck(QTimeZone(zoneId))) {
            // Without a time spec, Qt converts to local time under the TZ now in force.
            const QDateTime expected = QDateTime::fromMSecsSinceEpoch(moment);
            const QDateTime converted = converter.fromMSecsSinceEpoch(moment);
            if (!sameBits(converted, expected) || described(converted) != described(expected)) {
                ADD_FAILURE() << moment << ": " << described(converted).toStdString()
                              << " instead of " << described(expected).toStdString();
                // Reporting stops after 10 mismatches per zone.
                if (++mismatches == 10)
                    break;
            }
        }
    }
}

TEST(LocalTimeConverter, ReadsStoredTextsAsQtDoes)
{
    for (const char *zoneId : {"Europe/Moscow", "America/New_York"}) {
        SCOPED_TRACE(zoneId);
        const ZoneInForce zone(zoneId);
        LocalTimeConverter converter;
        const QTimeZone rules(zoneId);
        // Each transition of a few years, and the minutes around it, written as the store
        // writes moments, with an offset, and as a date.
        const auto transitions = rules.transitions(QDateTime(QDate(2010, 1, 1), QTime(0, 0)),
                                                   QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
        ASSERT_FALSE(transitions.isEmpty());
        for (const auto &transition : transitions) {
            // Steps run from an hour before the transition to three hours after it, including the
            // exact instant and one millisecond either side.
            for (const qint64 step : {-61 * minute, -1000LL, 0LL, 1LL, 59 * minute, 3 * hour}) {
                const QDateTime utc = transition.atUtc.addMSecs(step);
                const QString instant =
                    utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
                // The same instant written with a -05:00 offset.
                const QString withOffset =
                    utc.toOffsetFromUtc(-5 * 3600).toString(Qt::ISODateWithMs);
                const QString date = utc.toString(QStringLiteral("yyyy-MM-dd"));
                for (const QString &text : {instant, withOffset, date}) {
                    const QByteArray utf8 = text.toUtf8();
                    const std::string_view view(utf8.constData(), std::size_t(utf8.size()));
                    const auto expected = parseStoredDateTime(view);
                    const auto converted = converter.parseDateTime(view);
                    ASSERT_TRUE(expected && converted) << utf8.constData();
                    EXPECT_TRUE(sameBits(*converted, *expected)) << utf8.constData();
                    EXPECT_EQ(described(*converted), described(*expected)) << utf8.constData();
                    EXPECT_EQ(converter.parseDate(view), parseStoredDate(view)) << utf8.constData();
                    // For texts with a time, the result must also equal Qt's ISO parse moved to
                    // local time.
                    if (text != date) {
                        const QDateTime qt = QDateTime::fromString(text, Qt::ISODateWithMs);
                        EXPECT_EQ(described(*converted), described(qt.toLocalTime()))
                            << utf8.constData();
                    }
                }
            }
        }
        // A day that does not exist is rejected, as is text that is not a date.
        EXPECT_FALSE(converter.parseDateTime("2026-02-30T10:00:00.000Z").has_value());
        EXPECT_FALSE(converter.parseDate("not a date").has_value());
    }
}

} // namespace
} // namespace kalinor
