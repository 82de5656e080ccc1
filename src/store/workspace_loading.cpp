// Reading the whole database into one snapshot, and the tax settings kept as settings rows.

#include "local_tutor_database.h"

#include "row_mapping.h"
#include "sqlite_support.h"
#include "stored_time.h"
#include "sums_by_text.h"
#include "workspace_tracking.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace kalinor {

namespace {

// Selects `columns` of `table` with the `tail` (filter and order) and maps every row.
template<typename T, typename FromRow>
QList<T> readAll(SQLite::Database &db, const ListQuery &query, FromRow fromRow)
{
    // Rows come back in the order the query's tail sets, and an empty table gives an empty list.
    SQLite::Statement statement(db, selectFrom(query.table, query.columns, query.tail));
    QList<T> rows;
    while (statement.executeStep()) {
        RowCursor row(statement, query.table);
        rows.append(fromRow(row));
    }
    return rows;
}

// A long list in snapshot order, remembering where each row sits.
template<typename T>
QList<T> readLong(SQLite::Database &db, const LongListReading<T> &reading, LoadedList &loaded,
                  ReadingPass &pass)
{
    // The select puts the rowid in its last column. Each row's place pairs the order key's value
    // with that rowid, so splice can later find and reposition single rows.
    sql::RawQuery statement(db, reading.selectAll());
    const int rowidColumn = statement.columnCount() - 1;
    // Room for as many rows as the list had last time, or as the opening counted.
    const qsizetype expected = std::max(loaded.places.size(), loaded.expectedRows);
    QList<T> rows;
    rows.reserve(expected);
    // Reset before the loop so the places and the folded key form describe only the rows of this
    // read.
    loaded = LoadedList();
    loaded.places.reserve(expected);
    while (statement.step()) {
        RowCursor row(statement.get(), reading.table, &pass);
        rows.append(reading.fromRow(row));
        // addForm folds each key's text form into the list's form. A folded form of 0 later makes
        // splice give up and forces a full reload.
        const OrderKey key = orderKey(RowCell(nullptr, statement.get(), reading.keyColumn).view());
        loaded.addForm(key.form);
        loaded.places.append({key.value, sqlite3_column_int64(statement.get(), rowidColumn)});
    }
    return rows;
}

// Null, or text that is not a whole base-10 number after trimming, gives nullopt so the caller
// falls back to its default. For example " 250000 " gives 250000, while "12abc" or an out-of-range
// number gives nullopt.
std::optional<qint64> decimalInteger(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

// The balances must be computed before the students are read, since each student is mapped with
// its balance.
QList<Student> readStudents(SQLite::Database &connection, const QHash<QString, qint64> &balances)
{
    return readAll<Student>(connection, studentQuery,
                            [&](RowCursor &row) { return studentFromRow(row, balances); });
}

// The lists of the tables `wanted` names, read whole.
template<typename Wanted>
void readShortLists(SQLite::Database &connection, TutorWorkspace::Data &data, Wanted wanted)
{
    // `wanted` decides per table. A full load asks for every table, a refresh only for touched
    // ones. Lists not wanted keep whatever `data` already held, which on a refresh is the previous
    // snapshot's list.
    if (wanted(TrackedTable::reminders))
        data.reminders = readAll<Reminder>(connection, reminderQuery, reminderFromRow);
    if (wanted(TrackedTable::messageTemplates))
        data.messageTemplates =
            readAll<MessageTemplate>(connection, messageTemplateQuery, messageTemplateFromRow);
    if (wanted(TrackedTable::services))
        data.services = readAll<TeachingService>(connection, serviceQuery, teachingServiceFromRow);
    if (wanted(TrackedTable::studentServices))
        data.studentServices =
            readAll<StudentService>(connection, studentServiceQuery, studentServiceFromRow);
    if (wanted(TrackedTable::lessonSeries))
        data.lessonSeries =
            readAll<LessonSeries>(connection, lessonSeriesQuery, lessonSeriesFromRow);
    if (wanted(TrackedTable::lessonSeriesSlots))
        data.lessonSeriesSlots =
            readAll<LessonSeriesSlot>(connection, lessonSeriesSlotQuery, lessonSeriesSlotFromRow);
}

// Records the long lists of the snapshot just built. refreshWorkspace later checks with holds()
// that the snapshot it is handed is this one before it trusts the tracked places.
void rememberLongLists(WorkspaceTracking &tracking, const TutorWorkspace &workspace)
{
    tracking.list(LongList::lessons).remember(workspace.lessons());
    tracking.list(LongList::homeworks).remember(workspace.homeworks());
    tracking.list(LongList::payments).remember(workspace.payments());
    tracking.list(LongList::expenses).remember(workspace.expenses());
    tracking.list(LongList::lessonPackages).remember(workspace.lessonPackages());
}

// What a lesson or a payment adds to its student's balance.
qint64 balanceShare(const Lesson &lesson)
{
    // A completed lesson charges its price, so it lowers the balance. For example, price 1500
    // gives -1500. Any other status gives 0.
    return lesson.status == LessonStatus::completed ? -lesson.price : 0;
}
qint64 balanceShare(const Payment &payment)
{
    // Only a paid payment raises the balance, by its amount. Other states count 0.
    return payment.status == PaymentState::paid ? payment.amount : 0;
}

// A long list after the rows written to it: the records that left it (or changed) and the
// values that came in.
template<typename T> struct SplicedList
{
    // The new list, in list order.
    QList<T> list;
    // The places matching `list` one for one.
    LoadedList loaded;
    // The old values of the written rows that were in the list. Their balance shares are taken
    // back.
    QList<T> removed;
    // The re-read values. Their balance shares are added.
    QList<T> added;
};

// Puts the written rows of a long list in their places. None when a key has another text form
// than the rest of the list, so that the order of the numbers could differ from SQLite's.
template<typename T>
std::optional<SplicedList<T>> splice(SQLite::Database &db, const LongListReading<T> &reading,
                                     const QSet<qint64> &rowids, const QList<T> &old,
                                     const LoadedList &loaded)
{
    // Keeps each re-read record with its place, so both can be sorted together.
    struct Fresh
    {
        RowPlace place;
        T record;
    };
    SplicedList<T> result;
    // Starts from the old list's form, so a fresh key of another form clears it to 0.
    result.loaded.form = loaded.form;
    std::vector<Fresh> fresh;
    SQLite::Statement query(db, reading.selectOne());
    // selectOne ends with the rowid and then one more column. A row is taken back into the list
    // only when it still exists and that last column is 0. Otherwise it only leaves the list.
    const int rowidColumn = query.getColumnCount() - 2;
    // QSet order is arbitrary, so the fresh rows are sorted further down.
    for (const qint64 rowid : rowids) {
        query.bind(1, static_cast<int64_t>(rowid));
        if (query.executeStep() && query.getColumn(rowidColumn + 1).getInt64() == 0) {
            RowCursor row(query, reading.table);
            T record = reading.fromRow(row);
            const OrderKey key = orderKey(sql::textView(query.getColumn(reading.keyColumn)));
            result.loaded.addForm(key.form);
            fresh.push_back({{key.value, rowid}, std::move(record)});
        }
        // Reset so the same statement can be bound to the next rowid.
        query.reset();
    }
    if (result.loaded.form == 0)
        return std::nullopt;
    // Sorting puts the fresh rows in list order, the same order in which `gone` is collected
    // below. The pairing and the merge need both to be in that order.
    std::sort(fresh.begin(), fresh.end(),
              [&](const Fresh &a, const Fresh &b) { return reading.before(a.place, b.place); });

    // A written rowid that was not in the old list, such as an insert, adds nothing here and only
    // appears among the fresh rows.
    QList<qsizetype> gone; // where the written rows were, in list order
    for (qsizetype i = 0; i < loaded.places.size(); ++i) {
        if (rowids.contains(loaded.places[i].rowid)) {
            gone.append(i);
            result.removed.append(old[i]);
        }
    }
    for (const Fresh &row : fresh)
        result.added.append(row.record);

    // The fast path needs the same count and, pair by pair, the same key value and rowid. Editing
    // a row without touching its key qualifies, so each old entry is overwritten where it sits.
    bool samePlaces = gone.size() == qsizetype(fresh.size());
    for (qsizetype j = 0; samePlaces && j < gone.size(); ++j)
        samePlaces = loaded.places[gone[j]] == fresh[std::size_t(j)].place;
    if (samePlaces) {
        // The usual edit: the rows stay where they were, only their values change.
        result.list = old;
        result.loaded.places = loaded.places;
        for (qsizetype j = 0; j < gone.size(); ++j)
            result.list[gone[j]] = std::move(fresh[std::size_t(j)].record);
        return result;
    }

    // Otherwise the list is merged anew: the rows left alone, with the written ones in between.
    const qsizetype size = old.size() - gone.size() + qsizetype(fresh.size());
    result.list.reserve(size);
    result.loaded.places.reserve(size);
    auto next = fresh.begin();
    // `gone` is ascending, so one counter walks it alongside the old indexes.
    qsizetype skipped = 0;
    for (qsizetype i = 0; i < old.size(); ++i) {
        // Written rows are dropped from their old place. Their fresh version, if any, is inserted
        // by the merge.
        if (skipped < gone.size() && gone[skipped] == i) {
            ++skipped;
            continue;
        }
        // Both sequences are sorted by `before`, so this is a merge. Every fresh row that comes
        // before the next kept row is emitted first.
        for (; next != fresh.end() && reading.before(next->place, loaded.places[i]); ++next) {
            result.list.append(std::move(next->record));
            result.loaded.places.append(next->place);
        }
        result.list.append(old[i]);
        result.loaded.places.append(loaded.places[i]);
    }
    // Fresh rows that sort after every kept row go at the end.
    for (; next != fresh.end(); ++next) {
        result.list.append(std::move(next->record));
        result.loaded.places.append(next->place);
    }
    return result;
}

// A student's balance computed on its own, as loadStudentBalances does for all.
qint64 studentBalance(SQLite::Database &db, const QString &studentId)
{
    // COALESCE gives 0 for a student with no matching rows. The balance is paid minus charged. For
    // example, completed lessons of 3000 and payments of 2000 give -1000.
    SQLite::Statement charged(db,
                              "SELECT COALESCE(SUM(price), 0) FROM lessons WHERE status = "
                              "'completed' AND is_deleted = 0 AND student_id = ?;");
    sql::bindAll(charged, studentId);
    charged.executeStep();
    SQLite::Statement paid(db,
                           "SELECT COALESCE(SUM(amount), 0) FROM payments WHERE status = 'paid' "
                           "AND is_deleted = 0 AND student_id = ?;");
    sql::bindAll(paid, studentId);
    paid.executeStep();
    return paid.getColumn(0).getInt64() - charged.getColumn(0).getInt64();
}

// The balances as SQLite's grouped sums give them.
QHash<QString, qint64> studentBalancesBySql(SQLite::Database &db)
{
    // Only students with a completed lesson or a paid payment get an entry.
    QHash<QString, qint64> balances;
    SQLite::Statement charged(db,
                              "SELECT student_id, COALESCE(SUM(price), 0) FROM lessons "
                              "WHERE status = 'completed' AND is_deleted = 0 GROUP BY student_id;");
    // Charges go in negated.
    while (charged.executeStep())
        balances.insert(sql::text(charged.getColumn(0)), -charged.getColumn(1).getInt64());
    SQLite::Statement paid(db,
                           "SELECT student_id, COALESCE(SUM(amount), 0) FROM payments "
                           "WHERE status = 'paid' AND is_deleted = 0 GROUP BY student_id;");
    // operator[] starts a student who has only payments at 0 before adding.
    while (paid.executeStep())
        balances[sql::text(paid.getColumn(0))] += paid.getColumn(1).getInt64();
    return balances;
}

// The same sums from one pass over the rows SQLite selects, with no sorting. `magnitude` adds up
// the absolute values summed: while it fits, no sum (nor its negation, nor a balance) overflows
// in whatever order the rows come. False when a student id is not text (SQLite groups values of
// other kinds by other rules) or a value is not an integer (SQLite's sum of others is not an
// integer sum): then the grouped query decides.
bool sumByStudent(SQLite::Database &db, const char *query, SumsByText &sums, qint64 &magnitude)
{
    // Both queries return rows in no particular order. The magnitude bound is what makes that
    // order irrelevant.
    sql::RawQuery rows(db, query);
    while (rows.step()) {
        sqlite3_stmt *row = rows.get();
        // Any row of another type makes the whole result fall back to the grouped SQL.
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT
            || sqlite3_column_type(row, 1) != SQLITE_INTEGER)
            return false;
        const qint64 value = sqlite3_column_int64(row, 1);
        // A null slot also sends the decision to the grouped query.
        qint64 *sum = sums[RowCell(nullptr, row, 0).view()];
        // The minimum is refused because its absolute value does not fit in qint64. For example,
        // values 5 and -7 raise `magnitude` by 12. Every partial sum stays within that total.
        if (!sum || value == std::numeric_limits<qint64>::min()
            || __builtin_add_overflow(magnitude, value < 0 ? -value : value, &magnitude))
            return false;
        *sum += value;
    }
    return true;
}

} // namespace

QHash<QString, qint64> loadStudentBalances(SQLite::Database &db)
{
    SumsByText charged;
    SumsByText paid;
    qint64 magnitude = 0;
    // One `magnitude` is shared by both passes. Since the bound covers charges and payments
    // together, negating a charge sum and then adding a paid sum cannot overflow either.
    if (!sumByStudent(db,
                      "SELECT student_id, price FROM lessons "
                      "WHERE status = 'completed' AND is_deleted = 0;",
                      charged, magnitude)
        || !sumByStudent(db,
                         "SELECT student_id, amount FROM payments "
                         "WHERE status = 'paid' AND is_deleted = 0;",
                         paid, magnitude))
        return studentBalancesBySql(db);
    QHash<QString, qint64> balances;
    // Distinct ids can read as one text (invalid UTF-8 does): the grouped query's result then
    // depends on its order, so it decides.
    bool distinct = true;
    // Only the charged ids are checked for collisions, which happen after conversion from UTF-8.
    charged.forEach([&](std::string_view id, qint64 sum) {
        const QString key = QString::fromUtf8(id.data(), qsizetype(id.size()));
        distinct = distinct && !balances.contains(key);
        // Negation cannot overflow, because the sum's absolute value is bounded by `magnitude`.
        balances.insert(key, -sum);
    });
    if (!distinct)
        return studentBalancesBySql(db);
    paid.forEach([&](std::string_view id, qint64 sum) {
        // operator[] starts a student who has only payments at 0.
        balances[QString::fromUtf8(id.data(), qsizetype(id.size()))] += sum;
    });
    return balances;
}

// Reads every settings row into a hash, then takes the four tax keys. A missing key, an unknown
// regime name, or a non-numeric value falls back to the matching field of a default-constructed
// TaxSettings.
TaxSettings loadTaxSettings(SQLite::Database &db)
{
    QHash<QString, QString> settings;
    SQLite::Statement query(db, "SELECT key, value FROM app_settings;");
    while (query.executeStep())
        settings.insert(sql::text(query.getColumn(0)), sql::text(query.getColumn(1)));
    const auto setting = [&](const char *key) -> std::optional<QString> {
        const auto it = settings.constFind(QLatin1StringView(key));
        return it == settings.constEnd() ? std::nullopt : std::optional(*it);
    };

    const TaxSettings defaults;
    TaxSettings tax;
    const auto regimeName = setting("tax_regime");
    tax.regime = (regimeName ? fromStoredName<TaxRegime>(*regimeName) : std::nullopt)
                     .value_or(defaults.regime);
    tax.annualIncomeLimit =
        decimalInteger(setting("tax_annual_income_limit")).value_or(defaults.annualIncomeLimit);
    tax.individualRateBasisPoints = decimalInteger(setting("tax_individual_rate_bp"))
                                        .value_or(defaults.individualRateBasisPoints);
    tax.legalEntityRateBasisPoints = decimalInteger(setting("tax_legal_entity_rate_bp"))
                                         .value_or(defaults.legalEntityRateBasisPoints);
    return tax;
}

// `loaded` is cleared first and set only at the end. If any read throws, the tracking stays
// unrecognised and the next refresh does a full load.
TutorWorkspace LocalTutorDatabase::loadWorkspace()
{
    return sql::guarded([&] {
        SQLite::Database &connection = db();
        WorkspaceTracking &tracking = *m_tracking;
        tracking.loaded = false;
        tracking.clearTouched();
        // The data version is taken before reading. refreshWorkspace compares against it to detect
        // a change the tracking did not see.
        tracking.dataVersion = dataVersion(connection);
        TutorWorkspace::Data data;
        const QHash<QString, qint64> balances = loadStudentBalances(connection);
        data.taxSettings = loadTaxSettings(connection);
        data.students = readStudents(connection, balances);
        // One ReadingPass is shared by the five long-list reads.
        ReadingPass pass;
        const auto readList = [&](const auto &reading) {
            // `field` is a pointer to the data member that the reading fills, and `list` selects
            // its tracking slot.
            data.*reading.field = readLong(connection, reading, tracking.list(reading.list), pass);
        };
        readList(lessonReading);
        readList(homeworkReading);
        readList(paymentReading);
        readList(expenseReading);
        readList(lessonPackageReading);
        readShortLists(connection, data, [](TrackedTable) { return true; });
        TutorWorkspace workspace(std::move(data));
        // Must follow building the snapshot, since holds() is later checked against the lists of
        // this very object.
        rememberLongLists(tracking, workspace);
        tracking.loaded = true;
        return workspace;
    });
}

// An incremental refresh is possible only when `previous` is the remembered snapshot and the data
// version is unchanged. Any other case goes to a full load.
TutorWorkspace LocalTutorDatabase::refreshWorkspace(const TutorWorkspace &previous)
{
    WorkspaceTracking &tracking = *m_tracking;
    const bool recognised = tracking.loaded
        && tracking.list(LongList::lessons).holds(previous.lessons())
        && tracking.list(LongList::homeworks).holds(previous.homeworks())
        && tracking.list(LongList::payments).holds(previous.payments())
        && tracking.list(LongList::expenses).holds(previous.expenses())
        && tracking.list(LongList::lessonPackages).holds(previous.lessonPackages());
    if (!recognised || sql::guarded([&] { return dataVersion(db()); }) != tracking.dataVersion)
        return loadWorkspace();

    std::optional<TutorWorkspace> refreshed = sql::guarded([&]() -> std::optional<TutorWorkspace> {
        SQLite::Database &connection = db();
        TutorWorkspace::Data data {
            previous.taxSettings(),      previous.students(),        previous.lessons(),
            previous.homeworks(),        previous.payments(),        previous.expenses(),
            previous.lessonPackages(),   previous.reminders(),       previous.messageTemplates(),
            previous.services(),         previous.studentServices(), previous.lessonSeries(),
            previous.lessonSeriesSlots()};
        // A working copy of the tracked places. tracking.lists is replaced only after the whole
        // refresh succeeds, so a failed attempt leaves it intact.
        auto lists = tracking.lists;
        QHash<QString, qint64> balanceChanges;
        bool followed = true;
        // Accumulates the net balance change per student. An overflow clears `followed`, which
        // ends in a full reload. For example, a lesson of 1500 going from planned to completed
        // takes back 0 (skipped) and adds -1500.
        const auto changeBalance = [&](const QString &studentId, qint64 share, bool leaving) {
            if (share == 0)
                return;
            qint64 &change = balanceChanges[studentId];
            followed = followed
                && !(leaving ? __builtin_sub_overflow(change, share, &change)
                             : __builtin_add_overflow(change, share, &change));
        };
        // Each record that leaves or comes into a list goes through `follow`.
        const auto refreshList = [&](const auto &reading, const auto &follow) {
            // The rowids written to this list's table since the last load. With none the list is
            // kept as is. Once following has failed, the remaining lists are not spliced.
            const QSet<qint64> &rowids = tracking.rows(reading.tracked);
            if (rowids.isEmpty() || !followed)
                return;
            LoadedList &loaded = lists[std::size_t(reading.list)];
            auto spliced = splice(connection, reading, rowids, data.*reading.field, loaded);
            if (!spliced) {
                followed = false;
                return;
            }
            for (const auto &record : std::as_const(spliced->removed))
                follow(record, true);
            for (const auto &record : std::as_const(spliced->added))
                follow(record, false);
            data.*reading.field = std::move(spliced->list);
            loaded = std::move(spliced->loaded);
        };
        // A lesson moved to another student takes its old share off the old student and adds its
        // new share to the new one.
        const auto balance = [&](const auto &record, bool leaving) {
            changeBalance(record.studentId, balanceShare(record), leaving);
        };
        const auto nothing = [](const auto &, bool) {
        };
        refreshList(lessonReading, balance);
        refreshList(homeworkReading, nothing);
        refreshList(paymentReading, balance);
        refreshList(expenseReading, nothing);
        refreshList(lessonPackageReading, nothing);
        if (!followed)
            return std::nullopt;

        if (tracking.anyTouched(TrackedTable::appSettings))
            data.taxSettings = loadTaxSettings(connection);
        // Starts from every previous student's balance, then applies the changes. A change for an
        // id with no previous student starts from 0.
        if (tracking.anyTouched(TrackedTable::students) || !balanceChanges.isEmpty()) {
            QHash<QString, qint64> balances;
            balances.reserve(previous.students().size());
            for (const Student &student : previous.students())
                balances.insert(student.id, student.balance);
            for (auto it = balanceChanges.cbegin(); it != balanceChanges.cend(); ++it) {
                qint64 &balance = balances[it.key()];
                if (__builtin_add_overflow(balance, it.value(), &balance))
                    return std::nullopt;
            }
            if (tracking.anyTouched(TrackedTable::students)) {
                // Students inserted since the last load have no earlier balance, so each unknown
                // id gets its balance from its own sums.
                if (tracking.studentsInserted) {
                    // A new student's lessons and payments are not in the earlier balances.
                    QSet<QString> known;
                    for (const Student &student : previous.students())
                        known.insert(student.id);
                    SQLite::Statement ids(connection, "SELECT id FROM students;");
                    while (ids.executeStep()) {
                        const QString id = sql::text(ids.getColumn(0));
                        if (!known.contains(id))
                            balances.insert(id, studentBalance(connection, id));
                    }
                }
                // The students table was written, so students are re-read with the merged
                // balances. Otherwise only the changed balances are patched in place.
                data.students = readStudents(connection, balances);
            } else {
                for (Student &student : data.students) {
                    if (balanceChanges.contains(student.id))
                        student.balance = balances.value(student.id);
                }
            }
        }
        // Only the short tables written since the last load are re-read. The others keep the
        // previous snapshot's lists.
        readShortLists(connection, data,
                       [&](TrackedTable table) { return tracking.anyTouched(table); });

        TutorWorkspace workspace(std::move(data), previous);
        // Committed only here, after every step above succeeded. clearTouched makes the next
        // refresh see only later writes.
        tracking.lists = std::move(lists);
        rememberLongLists(tracking, workspace);
        tracking.clearTouched();
        return workspace;
    });
    // Any step that gave up yields nullopt and a full load instead.
    return refreshed ? std::move(*refreshed) : loadWorkspace();
}

void LocalTutorDatabase::updateTaxSettings(const TaxSettings &settings)
{
    // One timestamp from the injected clock is shared by all four rows.
    sql::guarded([&] { upsertTaxSettings(settings, localDateTimeText(m_clock->now())); });
}

void LocalTutorDatabase::upsertTaxSettings(const TaxSettings &settings, const QString &stamp)
{
    // Each key is inserted, or its value and stamp are overwritten if the key exists, so repeating
    // the call is harmless.
    SQLite::Statement upsert(db(),
                             "INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, ?) "
                             "ON CONFLICT(key) DO UPDATE SET value = excluded.value, "
                             "updated_at = excluded.updated_at;");
    const std::pair<const char *, QString> rows[] = {
        {"tax_regime", toStoredName(settings.regime)},
        {"tax_annual_income_limit", QString::number(settings.annualIncomeLimit)},
        {"tax_individual_rate_bp", QString::number(settings.individualRateBasisPoints)},
        {"tax_legal_entity_rate_bp", QString::number(settings.legalEntityRateBasisPoints)},
    };
    for (const auto &[key, value] : rows) {
        // The one prepared statement is rebound per key, and reset after each exec so it can run
        // again.
        sql::bindAll(upsert, key, value, stamp);
        upsert.exec();
        upsert.reset();
    }
}

} // namespace kalinor
