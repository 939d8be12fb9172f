/*
 * Snapshots every table of the suite's schema as sorted text rows and lists the differences
 * between two snapshots, and plants or removes a trigger that aborts one kind of statement on one
 * table with "injected fault". databaseRows finds its tables by matching CREATE TABLE in
 * server::schemaStatements(), reads each with SELECT * on the caller's connection, and joins each
 * row's cells with "|". injectFault and clearFault both derive the trigger's name from table and
 * event through faultName, so a clear finds the trigger an inject made. InjectedFault ties that
 * pair to an object's lifetime on engineUnderTest().
 */
#include "tests/support/database_rows.h"

#include "platform/data/query.h"
#include "platform/data/value.h"
#include "platform/server/schema.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/plant_copies.h"

#include <QRegularExpression>
#include <sqlite3.h>
#include <stdexcept>

namespace arven::testing_backend {

namespace {

// Only statements that begin with CREATE TABLE count, and a name may hold letters, digits, "_",
// "$" and a dot. Names are upper-cased, so "create table arven.x (" gives "ARVEN.X", and the
// credentials skip in databaseRows matches whatever case the schema text uses.
QStringList schemaTables()
{
    static const QRegularExpression table(QStringLiteral(R"(^\s*CREATE\s+TABLE\s+([A-Z0-9_$.]+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const QString& s : server::schemaStatements()) {
        const QRegularExpressionMatch m = table.match(s);
        if (m.hasMatch()) names << m.captured(1).toUpper();
    }
    return names;
}

// NULL is written as "<null>", so a NULL cell and an empty string give different row text.
QString cellText(const QVariant& v)
{
    if (data::isNull(v)) return QStringLiteral("<null>");
    return data::valueToString(v);
}

QString faultName(const QString& table, const QString& event)
{
    // Example: table "ARVEN_PEC.X" with event "UPDATE" gives "arven_fault_arven_pec_x_update". The
    // dot is replaced because the name is used unquoted, and the copy keeps the caller's table
    // untouched.
    return QStringLiteral("arven_fault_%1_%2").arg(QString(table).replace(QLatin1Char('.'), QLatin1Char('_')), event)
        .toLower();
}

// "ARVEN_PEC.X" -> "\"ARVEN_PEC\".\"X\"" on PostgreSQL, "\"ARVEN_PEC.X\"" on SQLite.
QString quotedTable(Backend engine, const QString& table)
{
    if (engine == Backend::Postgres) {
        const QStringList parts = table.split(QLatin1Char('.'));
        return QStringLiteral("\"%1\"").arg(parts.join(QStringLiteral("\".\"")));
    }
    return QStringLiteral("\"%1\"").arg(table);
}

// No create flag is passed, so a wrong path throws instead of making an empty file. The 10-second
// busy timeout waits on locks held by the test's own connections, and sqlite3_exec runs each
// statement of the text in turn.
void execSqlite(const QString& file, const QString& text)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file.toStdString());
    }
    sqlite3_busy_timeout(db, 10000);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, text.toUtf8().constData(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases SQLite's buffer.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("sqlite: " + message);
}

}  // namespace

DatabaseRows databaseRows(data::Connection& c)
{
    DatabaseRows rows;
    for (const QString& t : schemaTables()) {
        // The credentials are not readable through a login's connection (and
        // no action of an operator changes them).
        if (t == QLatin1String("ARVEN.LOGIN_ACCOUNT") || t == QLatin1String("ARVEN.ROLE_PASSWORD")) continue;
        data::Query q(&c);
        q.setSQL(QStringLiteral("SELECT * FROM %1").arg(t));
        QStringList lines;
        for (q.open(); !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i) cells << cellText(q.field(i).value());
            lines << cells.join(QLatin1Char('|'));
        }
        // Sorting makes the snapshot independent of the order in which the engine returns rows.
        lines.sort();
        rows[t] = lines;
    }
    return rows;
}

QString rowDifferences(const DatabaseRows& before, const DatabaseRows& after)
{
    QStringList out;
    auto tableOf = [](const DatabaseRows& r, const QString& t) {
        auto it = r.find(t);
        return it == r.end() ? QStringList() : it->second;
    };
    QStringList tables;
    // Tables come in the order of before, then those found only in after. A table missing from one
    // side counts as having no rows.
    for (const auto& [t, _] : before) tables << t;
    for (const auto& [t, _] : after)
        if (!before.count(t)) tables << t;
    for (const QString& t : tables) {
        const QStringList a = tableOf(before, t), b = tableOf(after, t);
        if (a == b) continue;
        // Rows are compared by whether the other side contains them, so duplicates do not show up.
        // For example, "a","a" before and "a" after write no -/+ line.
        for (const QString& line : a)
            if (!b.contains(line)) out << QStringLiteral("%1: - %2").arg(t, line);
        for (const QString& line : b)
            if (!a.contains(line)) out << QStringLiteral("%1: + %2").arg(t, line);
        // That case falls back to a count line, "T: 2 rows before, 1 after", which is written only
        // while nothing else has been written yet.
        if (a.size() != b.size() && out.isEmpty())
            out << QStringLiteral("%1: %2 rows before, %3 after").arg(t).arg(a.size()).arg(b.size());
    }
    return out.join(QLatin1Char('\n'));
}

void injectFault(Backend engine, const QString& database, const QString& table, const QString& event,
                 const QString& when)
{
    const QString name = faultName(table, event);
    if (engine == Backend::Postgres) {
        // Placeholders are numbered: %1 is the name, %2 the quoted table, %3 the event and %4 the
        // WHEN clause. The function is replaced and the trigger dropped first, so injecting the
        // same table and event again swaps the condition rather than failing.
        testing_pg::execOn(database, QStringLiteral(
            "CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
            "RAISE EXCEPTION 'injected fault'; END $f$;"
            "DROP TRIGGER IF EXISTS %1 ON %2;"
            "CREATE TRIGGER %1 BEFORE %3 ON %2 FOR EACH ROW %4 EXECUTE FUNCTION %1();")
            .arg(name, quotedTable(engine, table), event,
                 when.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(when)));
        return;
    }
    // SQLite trigger names are unique per database, so the drop needs no table. RAISE(ABORT) makes
    // the firing statement fail, and FOR EACH ROW is written only with the WHEN clause that needs
    // it.
    execSqlite(database, QStringLiteral("DROP TRIGGER IF EXISTS %1; CREATE TRIGGER %1 BEFORE %3 ON %2 %4 "
                                        "BEGIN SELECT RAISE(ABORT, 'injected fault'); END;")
                             .arg(name, quotedTable(engine, table), event,
                                  when.isEmpty() ? QString() : QStringLiteral("FOR EACH ROW WHEN %1").arg(when)));
}

void clearFault(Backend engine, const QString& database, const QString& table, const QString& event)
{
    const QString name = faultName(table, event);
    if (engine == Backend::Postgres)
        testing_pg::execOn(database, QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2;").arg(name, quotedTable(engine, table)));
    else
        execSqlite(database, QStringLiteral("DROP TRIGGER IF EXISTS %1;").arg(name));
}

QString triggerColumn(Backend engine, const QString& row, const QString& column)
{
    // Example: ("NEW", "SITUACAO") gives NEW."SITUACAO" on PostgreSQL and NEW.SITUACAO on SQLite.
    return engine == Backend::Postgres ? QStringLiteral("%1.\"%2\"").arg(row, column) : QStringLiteral("%1.%2").arg(row, column);
}

InjectedFault::InjectedFault(const QString& database, const QString& table, const QString& event, const QString& when)
    : database_(database), table_(table), event_(event)
{
    injectFault(engineUnderTest(), database_, table_, event_, when);
}

void InjectedFault::clear()
{
    // The flag makes clear() run once, so the destructor does nothing after an explicit clear.
    if (cleared_) return;
    cleared_ = true;
    clearFault(engineUnderTest(), database_, table_, event_);
}

}  // namespace arven::testing_backend
