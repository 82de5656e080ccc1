// Backups and CSV files written straight from the database file, row by row, hold the bytes the
// loaded snapshot gives; the JSON writer writes what nlohmann::json writes; moments are written
// in the store's text forms.

#include "awkward_practice.h"

#include "exchange/backup_format.h"
#include "exchange/moment_text.h"
#include "exchange/tutor_backup_service.h"
#include "support/store_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace kalinor::test {
namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

class StreamedExportTest : public StoreTest
{
protected:
    void SetUp() override
    {
        fillSmallPractice(store());
        fillAwkwardPractice(raw());
    }

    TutorBackupService service() const { return TutorBackupService(m_dir.path(), m_clock); }
    QString file(const char *name) const { return m_dir.filePath(QLatin1StringView(name)); }
};

TEST_F(StreamedExportTest, BackupFromTheFileHoldsTheBytesOfTheSnapshotsBackup)
{
    const TutorWorkspace snapshot = store().loadWorkspace();
    // The awkward rows are there, and the archived ones are not.
    const auto hasLesson = [&snapshot](const char *id) {
        return std::any_of(
            snapshot.lessons().begin(), snapshot.lessons().end(),
            [id](const Lesson &lesson) { return lesson.id == QLatin1StringView(id); });
    };
    ASSERT_TRUE(hasLesson("le-a") && hasLesson("le-b") && hasLesson("le-gone-service"));
    ASSERT_FALSE(hasLesson("le-archived"));
    const DocumentSettings settings = documentTemplateBackupSettings(store());
    ASSERT_EQ(settings.size(), 1);

    service().exportWorkspace(snapshot, settings, file("snapshot.json"));
    service().exportWorkspace(store(), file("streamed.json"));

    const QByteArray written = fileBytes(file("snapshot.json"));
    EXPECT_EQ(fileBytes(file("streamed.json")), written);
    // Exactly what nlohmann::json writes for the document, indented by two spaces.
    const std::string text = written.toStdString();
    EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(2), text);
}

TEST_F(StreamedExportTest, CsvFilesFromTheFileHoldTheBytesOfTheSnapshotsFiles)
{
    const QStringList fromSnapshot = service().exportCsv(store().loadWorkspace(), file("snapshot"));
    const QStringList streamed = service().exportCsv(store(), file("streamed"));

    ASSERT_EQ(streamed.size(), 8);
    ASSERT_EQ(fromSnapshot.size(), 8);
    for (qsizetype i = 0; i < streamed.size(); ++i) {
        SCOPED_TRACE(streamed[i].toStdString());
        EXPECT_EQ(QFileInfo(streamed[i]).fileName(), QFileInfo(fromSnapshot[i]).fileName());
        EXPECT_EQ(fileBytes(streamed[i]), fileBytes(fromSnapshot[i]));
    }
}

TEST_F(StreamedExportTest, ARowOfAMissingStudentLeavesNoCsvFile)
{
    raw().exec("PRAGMA foreign_keys = OFF;");
    raw().exec("INSERT INTO homeworks (id, student_id, text, due_date, status, created_at, "
               "updated_at) VALUES ('hw-orphan', 'st-nobody', 'x', '2026-03-01', 'assigned', "
               "'c', 'u');");
    EXPECT_THROW(service().exportCsv(store(), file("csv")), StateError);
    EXPECT_EQ(filesIn(file("csv")), QStringList());
}

TEST_F(StreamedExportTest, AStoredValueThatCannotBeReadLeavesTheBackupAsItWas)
{
    QFile earlier(file("backup.json"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier backup");
    earlier.close();
    raw().exec("UPDATE payments SET paid_at = 'потом' WHERE id = 'pa-2';");

    EXPECT_THROW(service().exportWorkspace(store(), file("backup.json")), FormatError);
    EXPECT_EQ(fileBytes(file("backup.json")), QByteArray("earlier backup"));
    EXPECT_EQ(filesIn(m_dir.path()),
              QStringList({QStringLiteral("backup.json"), QStringLiteral("kalinor.sqlite")}));
}

// Puts the rows of `table` in the file in the order `order` gives them (new rowids from 1 up).
void rewriteInOrder(SQLite::Database &db, const char *table, const std::string &order)
{
    const std::string t(table);
    db.exec("CREATE TEMP TABLE placed AS SELECT rowid AS old, row_number() OVER (ORDER BY " + order
            + ") AS new FROM " + t + ";");
    db.exec("UPDATE " + t + " SET rowid = -(SELECT new FROM placed WHERE old = " + t + ".rowid);");
    db.exec("UPDATE " + t + " SET rowid = -rowid;");
    db.exec("DROP TABLE placed;");
}

// The long lists are read in the file's own order when their keys run one way along it, and
// sorted otherwise: either way the files hold the snapshot's bytes. The orders below put the rows
// of one key (the practice has such ties) both ways round, and archived rows against the others.
TEST_F(StreamedExportTest, ListsInAnyOrderInTheFileAreWrittenInTheSnapshotsOrder)
{
    struct List
    {
        const char *table;
        const char *key;
        bool archivable;
    };
    const List lists[] = {{"lessons", "starts_at", true},
                          {"homeworks", "due_date", true},
                          {"payments", "paid_at", true},
                          {"expenses", "spent_at", true},
                          {"lesson_packages", "paid_at", false}};
    const struct Case
    {
        const char *name;
        const char *order; // {key} stands for the list's key column
    } cases[] = {
        {"keys rising, ties newest first", "{key} ASC, rowid DESC"},
        {"keys rising, ties oldest first", "{key} ASC, rowid ASC"},
        {"keys falling, ties newest first", "{key} DESC, rowid DESC"},
        {"keys falling, ties oldest first", "{key} DESC, rowid ASC"},
        {"archived rows against the rest", "{archived} DESC, {key} ASC"},
        {"keys in no order", "substr(id, -1) DESC, {key} ASC"},
        {"one step back at the end", "{key} = (SELECT MIN({key}) FROM {table}), {key} ASC"},
    };
    const auto replaced = [](std::string text, const char *name, const std::string &value) {
        for (std::size_t at; (at = text.find(name)) != std::string::npos;)
            text.replace(at, std::strlen(name), value);
        return text;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const List &list : lists) {
            std::string order = replaced(c.order, "{key}", list.key);
            order = replaced(order, "{table}", list.table);
            order = replaced(order, "{archived}", list.archivable ? "is_deleted" : "0");
            rewriteInOrder(raw(), list.table, order);
        }
        const TutorWorkspace snapshot = store().loadWorkspace();
        const DocumentSettings settings = documentTemplateBackupSettings(store());
        service().exportWorkspace(snapshot, settings, file("snapshot.json"));
        service().exportWorkspace(store(), file("streamed.json"));
        EXPECT_EQ(fileBytes(file("streamed.json")), fileBytes(file("snapshot.json")));

        QDir(file("snapshot")).removeRecursively();
        QDir(file("streamed")).removeRecursively();
        const QStringList fromSnapshot = service().exportCsv(snapshot, file("snapshot"));
        const QStringList streamed = service().exportCsv(store(), file("streamed"));
        ASSERT_EQ(streamed.size(), fromSnapshot.size());
        for (qsizetype i = 0; i < streamed.size(); ++i)
            EXPECT_EQ(fileBytes(streamed[i]), fileBytes(fromSnapshot[i]))
                << streamed[i].toStdString();
    }
}

// A JSON value written through JsonWriter, member by member and element by element.
void writeValue(JsonWriter &writer, const nlohmann::ordered_json &value)
{
    if (value.is_object()) {
        writer.beginObject();
        for (const auto &[key, member] : value.items()) {
            writer.key(key);
            writeValue(writer, member);
        }
        writer.endObject();
    } else if (value.is_array()) {
        writer.beginArray();
        for (const auto &element : value)
            writeValue(writer, element);
        writer.endArray();
    } else if (value.is_string()) {
        writer.value(QString::fromStdString(value.get<std::string>()));
    } else if (value.is_boolean()) {
        writer.value(value.get<bool>());
    } else if (value.is_null()) {
        writer.value(nullptr);
    } else {
        writer.value(value.get<qint64>());
    }
}

std::string written(const nlohmann::ordered_json &value, JsonLayout layout)
{
    OutputBuffer out;
    JsonWriter writer(out, layout);
    writeValue(writer, value);
    return out.bytes();
}

TEST(JsonWriter, WritesWhatNlohmannJsonDumps)
{
    std::string controls;
    for (char c = 0; c < 0x20; ++c)
        controls += c;
    controls += "\x7f\"\\/";
    const auto deep =
        nlohmann::ordered_json::parse(R"({"a": [[[[[[[[[[{"b": [1, {}], "c": []}]]]]]]]]]]})");
    const struct
    {
        const char *name;
        nlohmann::ordered_json value;
    } cases[] = {
        {"empty object", nlohmann::ordered_json::object()},
        {"empty array", nlohmann::ordered_json::array()},
        {"a text alone", "текст"},
        {"control characters, quotes and backslashes", controls},
        {"Cyrillic, emoji and a replacement character", "Ёж 😀👍🏽 \xEF\xBF\xBD ₽"},
        {"numbers",
         {0, -1, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}},
        {"flags and nulls", {true, false, nullptr}},
        {"empty containers among members",
         {{"list", nlohmann::ordered_json::array()},
          {"object", nlohmann::ordered_json::object()},
          {"key \"with\" quotes\n", "x"}}},
        {"deep nesting", deep},
        {"a backup's shape",
         {{"schemaVersion", 3},
          {"students", {{{"id", "s1"}, {"archivedAt", nullptr}}, {{"id", "s2"}}}},
          {"lessons", nlohmann::ordered_json::array()}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c.value, JsonLayout::indented), c.value.dump(2));
        EXPECT_EQ(written(c.value, JsonLayout::compact), c.value.dump());
    }
}

// A lone half of a surrogate pair is written as QString::toUtf8 writes it, as the tree of
// nlohmann::json held it before.
TEST(JsonWriter, TextsAreEncodedAsToUtf8Encodes)
{
    const QString texts[] = {
        QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"),
        QString(QChar(0xDC00)),
        QStringLiteral("😀") + QChar(0xD83D),
        QStringLiteral("Ж\"\n"),
    };
    for (const QString &text : texts) {
        OutputBuffer out;
        JsonWriter writer(out, JsonLayout::compact);
        writer.value(text);
        EXPECT_EQ(out.bytes(), nlohmann::ordered_json(text.toStdString()).dump());
    }
}

TEST(MomentText, WritesTheStoresTextForms)
{
    QList<QDateTime> moments;
    // Every 7 hours and 13 minutes, with changing milliseconds, over 130 years: both sides of
    // every change of the clocks in the zone of the run.
    QDateTime moment(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    for (int step = 0; moment.date().year() < 2100; ++step) {
        moments.append(moment.addMSecs(step % 1000));
        moment = moment.addSecs(7 * 3600 + 13 * 60);
    }
    moments.append(QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
    moments.append(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
    moments.append(QDateTime(QDate(2026, 3, 8), QTime(2, 30))); // in New York's gap
    moments.append(QDateTime());
    for (const QDateTime &m : moments) {
        SCOPED_TRACE(m.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(MomentText::localDateTime(m).view(), localDateTimeText(m).toStdString());
        EXPECT_EQ(MomentText::instant(m).view(), instantText(m).toStdString());
        EXPECT_EQ(MomentText::localDate(m.date()).view(), localDateText(m.date()).toStdString());
    }
    EXPECT_EQ(MomentText::localDate(QDate()).view(), localDateText(QDate()).toStdString());
}

} // namespace
} // namespace kalinor::test
