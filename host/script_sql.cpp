/*
 * Screens the statement for credential-like identifiers, then either opens it as a query, writing
 * a tab-separated header line and one line per row, or executes it and writes its affected-row
 * count. The refusal is checked before any query object is created.
 */
#include "host/script_sql.h"

#include "host/script_error.h"
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"

#include <QRegularExpression>

namespace arven::host {

namespace {

// Any identifier with one of these in its name holds a credential.
bool namesCredentials(const QString& statement)
{
    // Tokens may contain $ and #. Each is uppercased and matched by substring, so
    // USER_PASSWORD_HIST or senha_hash are caught wherever they appear, including inside literals.
    static const QRegularExpression words(QStringLiteral("[A-Za-z0-9_$#]+"));
    for (auto it = words.globalMatch(statement); it.hasNext();) {
        const QString w = it.next().captured().toUpper();
        if (w.contains(QLatin1String("PASSWORD")) || w.contains(QLatin1String("SENHA"))
            || w.contains(QLatin1String("LOGIN_ACCOUNT")) || w.contains(QLatin1String("HASH")))
            return true;
    }
    return false;
}

bool returnsRows(const QString& statement)
{
    // Skips leading blanks and opening parentheses before the first word, so "(select 1 from
    // dual)" and "  with t as ..." both count as queries.
    static const QRegularExpression first(QStringLiteral("^\\s*\\(*\\s*(\\w+)"));
    const QString w = first.match(statement).captured(1).toUpper();
    return w == QLatin1String("SELECT") || w == QLatin1String("WITH");
}

}  // namespace

void runSqlCommand(data::Connection& connection, const QString& statement, QTextStream& out)
{
    if (namesCredentials(statement))
        throw ScriptError{QStringLiteral("statements on credentials are refused")};
    try {
        data::Query q(&connection, QStringLiteral("sql"));
        q.setSQL(statement);
        // Anything else is executed, and its affected-row count is written.
        if (!returnsRows(statement)) {
            q.execSQL();
            out << q.rowsAffected() << " row(s)\n";
            return;
        }
        q.open();
        QStringList names;
        for (int i = 0; i < q.fieldCount(); ++i) names << q.field(i).fieldName();
        out << names.join(QLatin1Char('\t')) << "\n";
        for (; !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i) cells << q.field(i).asString();
            out << cells.join(QLatin1Char('\t')) << "\n";
        }
    } catch (const Exception& e) {
        // Library failures reach the script as ScriptError with the same message.
        throw ScriptError{e.message()};
    }
}

}  // namespace arven::host
