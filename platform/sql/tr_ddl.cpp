// DDL in Oracle form. The rewrites made here:
//   CREATE TABLE S.T (C NUMBER(10,2) DEFAULT SYSDATE ..., CONSTRAINT ...) TABLESPACE ...
//        -> CREATE TABLE "S.T" ("C" NUMBER(10,2) DEFAULT (ora_sysdate()) ..., CONSTRAINT ...)
//           (declared Oracle types kept, so the type map reads them back; storage
//           clauses dropped; the schema S is recorded in ORA$SCHEMAS; a table
//           constraint's DEFERRABLE / INITIALLY clause kept on PostgreSQL only)
//   CREATE GLOBAL TEMPORARY TABLE S.T (...) ON COMMIT PRESERVE|DELETE ROWS
//        -> its CREATE TEMP TABLE text stored in ORA$TEMP_TABLES; every
//           connection creates its own copy (rows private to the session)
//   CREATE [OR REPLACE] VIEW S.V AS SELECT ...  -> [DROP VIEW IF EXISTS] CREATE VIEW "S.V" AS ...
//   CREATE SEQUENCE S.Q [START WITH n] [INCREMENT BY n] ...
//        -> a row of ORA$SEQUENCES (NEXTVAL advances it, see platform/sqlite/sqlite_conn.cpp)
//   CREATE [UNIQUE] INDEX S.I ON S.T (...)      -> CREATE [UNIQUE] INDEX "S.I" ON "S.T" (...)
//   DROP TABLE / VIEW / SEQUENCE / INDEX        -> the matching removal, ORA- errors when absent
//   ALTER TABLE T ADD (c type, ...)             -> ALTER TABLE "T" ADD COLUMN ... (one per column)
//   TRUNCATE TABLE T                            -> DELETE FROM "T"
// On PostgreSQL the same statements become the server's own objects: schemas
// (CREATE SCHEMA IF NOT EXISTS), tables with the types of tr_postgres.cpp,
// native sequences and indexes; a global temporary table is recorded in
// "ORA$TEMP_TABLES" and made now for this session (the driver makes it for
// every later one); the server reports names already used or missing itself.
#include "platform/data/errors.h"
#include "platform/sql/tr_emit.h"

#include <algorithm>

namespace arven::sql::tr {

namespace {

QString sqlName(const Name& n)
{
    return n.size() == 1 ? n.parts[0] : n.parts[0] + QLatin1Char('.') + n.parts[1];
}

bool isConstantDefault(const Expr& e)
{
    switch (e.k) {
    case Expr::K::Null:
    case Expr::K::String:
    case Expr::K::Number:
        return true;
    case Expr::K::Unary:
        return e.args[0]->k == Expr::K::Number;
    default:
        return false;
    }
}

}  // namespace

QString Emitter::schemaRegistration(const Name& n) const
{
    if (n.size() != 2) return {};
    if (pg()) return QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + quoteIdent(n.parts[0]);
    return QStringLiteral("INSERT OR IGNORE INTO \"ORA$SCHEMAS\" (NAME) VALUES (%1)").arg(quoteString(n.parts[0]));
}

QString Emitter::guardNameFree(const QString& name) const
{
    const QString q = quoteString(name);
    return QStringLiteral(
               "SELECT ora_raise('ORA-00955: name is already used by an existing object (' || %1 || ')') "
               "WHERE EXISTS (SELECT 1 FROM main.sqlite_master WHERE lower(name) = lower(%1)) "
               "OR EXISTS (SELECT 1 FROM \"ORA$TEMP_TABLES\" WHERE NAME = %1) "
               "OR EXISTS (SELECT 1 FROM \"ORA$SEQUENCES\" WHERE NAME = %1)")
        .arg(q);
}

void Emitter::columnDef(ColumnDef& c, QString& out)
{
    out += quoteIdent(c.name) + QLatin1Char(' ') + (pg() ? pgType(c.type) : c.type);
    if (c.defaultExpr) {
        out += QLatin1String(" DEFAULT ");
        if (isConstantDefault(*c.defaultExpr)) {
            expr(*c.defaultExpr, out);
        } else {
            out += QLatin1Char('(');
            expr(*c.defaultExpr, out);
            out += QLatin1Char(')');
        }
    }
    for (const QString& k : c.constraints) out += QLatin1Char(' ') + k;
    for (ExprP& ch : c.checks) {
        out += QLatin1String(" CHECK (");
        expr(*ch, out);
        out += QLatin1Char(')');
    }
    for (ColumnDef::Ref& r : c.references) {
        out += QLatin1String(" REFERENCES ") + tableName(r.table);
        if (!r.cols.isEmpty()) {
            out += QLatin1String(" (");
            out += quoteIdentList(r.cols);
            out += QLatin1Char(')');
        }
        if (!r.onDelete.isEmpty()) out += QLatin1String(" ON DELETE ") + r.onDelete;
    }
}

void Emitter::createTable(CreateTable& s)
{
    tr_.kind = StatementKind::Ddl;
    const QString name = sqlName(s.name);
    const QString reg = schemaRegistration(s.name);
    if (!reg.isEmpty()) tr_.sql << reg;
    if (!pg()) tr_.sql << guardNameFree(name);
    if (s.asSelect) {
        if (s.globalTemporary) fail(QStringLiteral("ORA-03001: unimplemented feature: CREATE GLOBAL TEMPORARY TABLE AS SELECT"), 0);
        QString out = QStringLiteral("CREATE TABLE ") + (pg() ? tableName(s.name) : quoteIdent(name)) + QLatin1String(" AS ");
        select(*s.asSelect, out);
        tr_.sql << out;
        return;
    }
    QString body = QStringLiteral(" (");
    bool first = true;
    for (ColumnDef& c : s.columns) {
        if (!first) body += QLatin1String(", ");
        first = false;
        columnDef(c, body);
    }
    for (TableConstraint& tc : s.constraints) {
        body += QLatin1String(", ");
        if (!tc.name.isEmpty()) body += QLatin1String("CONSTRAINT ") + quoteIdent(tc.name) + QLatin1Char(' ');
        if (tc.kind == QLatin1String("CHECK")) {
            body += QLatin1String("CHECK (");
            expr(*tc.check, body);
            body += QLatin1Char(')');
            continue;
        }
        body += tc.kind + QLatin1String(" (");
        for (int i = 0; i < tc.cols.size(); ++i) {
            if (i) body += QLatin1String(", ");
            body += quoteIdent(tc.cols[i]);
        }
        body += QLatin1Char(')');
        if (tc.kind == QLatin1String("FOREIGN KEY")) {
            body += QLatin1String(" REFERENCES ") + tableName(tc.refTable);
            if (!tc.refCols.isEmpty()) {
                body += QLatin1String(" (");
                for (int i = 0; i < tc.refCols.size(); ++i) {
                    if (i) body += QLatin1String(", ");
                    body += quoteIdent(tc.refCols[i]);
                }
                body += QLatin1Char(')');
            }
            if (!tc.onDelete.isEmpty()) body += QLatin1String(" ON DELETE ") + tc.onDelete;
        }
        // SQLite checks a UNIQUE or PRIMARY KEY constraint row by row and
        // knows no deferral for them: the clause is the server's only.
        if (pg() && !tc.deferral.isEmpty()) body += QLatin1Char(' ') + tc.deferral;
    }
    body += QLatin1Char(')');
    if (s.globalTemporary && pg()) {
        const QString ddl = QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + quoteIdent(name) + body
                          + (s.onCommitPreserve ? QLatin1String(" ON COMMIT PRESERVE ROWS") : QLatin1String(" ON COMMIT DELETE ROWS"));
        tr_.sql << QStringLiteral("INSERT INTO \"ORA$TEMP_TABLES\" (\"NAME\", \"DDL\") VALUES (%1, %2)")
                       .arg(quoteString(name), quoteString(ddl));
        tr_.sql << ddl;
        return;
    }
    if (pg()) {
        tr_.sql << QStringLiteral("CREATE TABLE ") + tableName(s.name) + body;
        return;
    }
    if (s.globalTemporary) {
        const QString ddl = QStringLiteral("CREATE TEMP TABLE ") + quoteIdent(name) + body;
        tr_.sql << QStringLiteral("INSERT INTO \"ORA$TEMP_TABLES\" (NAME, DDL, ON_COMMIT_DELETE) VALUES (%1, %2, %3)")
                       .arg(quoteString(name), quoteString(ddl))
                       .arg(s.onCommitPreserve ? 0 : 1);
        return;
    }
    tr_.sql << QStringLiteral("CREATE TABLE ") + quoteIdent(name) + body;
}

void Emitter::createView(CreateView& s)
{
    tr_.kind = StatementKind::Ddl;
    const QString name = sqlName(s.name);
    const QString reg = schemaRegistration(s.name);
    if (!reg.isEmpty()) tr_.sql << reg;
    const QString viewName = pg() ? tableName(s.name) : quoteIdent(name);
    if (s.orReplace) tr_.sql << QStringLiteral("DROP VIEW IF EXISTS ") + viewName;
    QString out = QStringLiteral("CREATE VIEW ") + viewName;
    if (!s.columns.isEmpty()) {
        out += QLatin1String(" (");
        out += quoteIdentList(s.columns);
        out += QLatin1Char(')');
    }
    out += QLatin1String(" AS ");
    // the view's column types are the view's business: keep the statement's hints clean
    const auto savedTypes = tr_.columnTypes;
    select(*s.select, out);
    tr_.columnTypes = savedTypes;
    tr_.sql << out;
}

void Emitter::createSequence(CreateSequence& s)
{
    tr_.kind = StatementKind::Ddl;
    const QString name = s.name.joined();
    const QString reg = schemaRegistration(s.name);
    if (!reg.isEmpty()) tr_.sql << reg;
    if (pg()) {
        QString out = QStringLiteral("CREATE SEQUENCE ") + tableName(s.name);
        if (s.start < 1 || (s.hasMin && s.minValue < 1))
            out += QStringLiteral(" MINVALUE %1").arg(std::min(s.start, s.hasMin ? s.minValue : s.start));
        out += QStringLiteral(" START WITH %1 INCREMENT BY %2").arg(s.start).arg(s.increment);
        tr_.sql << out;
        return;
    }
    tr_.sql << guardNameFree(name);
    tr_.sql << QStringLiteral("INSERT INTO \"ORA$SEQUENCES\" (NAME, NEXT_VALUE, INCREMENT_BY) VALUES (%1, %2, %3)")
                   .arg(quoteString(name))
                   .arg(s.start)
                   .arg(s.increment);
}

void Emitter::createIndex(CreateIndex& s)
{
    tr_.kind = StatementKind::Ddl;
    QString out = QStringLiteral("CREATE ");
    if (s.unique) out += QLatin1String("UNIQUE ");
    // A PostgreSQL index lives in its table's schema and is named bare.
    out += QLatin1String("INDEX ") + quoteIdent(pg() ? s.name.last() : sqlName(s.name)) + QLatin1String(" ON ") + tableName(s.table)
         + QLatin1String(" (");
    for (size_t i = 0; i < s.columns.size(); ++i) {
        if (i) out += QLatin1String(", ");
        expr(*s.columns[i].expr, out);
        if (s.columns[i].desc) out += QLatin1String(" DESC");
    }
    out += QLatin1Char(')');
    tr_.sql << out;
}

void Emitter::drop(Drop& s)
{
    tr_.kind = StatementKind::Ddl;
    const QString name = sqlName(s.name);
    const QString q = quoteString(name);
    if (pg()) {
        if (s.what == QLatin1String("TABLE") && s.name.size() == 2 && cat_.isTemporaryTable(name)) {
            tr_.sql << QStringLiteral("DELETE FROM \"ORA$TEMP_TABLES\" WHERE \"NAME\" = %1").arg(q);
            tr_.sql << QStringLiteral("DROP TABLE IF EXISTS pg_temp.") + quoteIdent(name);
            return;
        }
        tr_.sql << QStringLiteral("DROP %1 ").arg(s.what) + tableName(s.name);
        return;
    }
    if (s.what == QLatin1String("TABLE")) {
        tr_.sql << QStringLiteral(
                       "SELECT ora_raise('ORA-00942: table or view does not exist (' || %1 || ')') "
                       "WHERE NOT EXISTS (SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND lower(name) = lower(%1)) "
                       "AND NOT EXISTS (SELECT 1 FROM \"ORA$TEMP_TABLES\" WHERE NAME = %1)")
                       .arg(q);
        tr_.sql << QStringLiteral("DELETE FROM \"ORA$TEMP_TABLES\" WHERE NAME = %1").arg(q);
        tr_.sql << QStringLiteral("DROP TABLE IF EXISTS temp.") + quoteIdent(name);
        tr_.sql << QStringLiteral("DROP TABLE IF EXISTS main.") + quoteIdent(name);
    } else if (s.what == QLatin1String("VIEW")) {
        tr_.sql << QStringLiteral("DROP VIEW ") + quoteIdent(name);
    } else if (s.what == QLatin1String("INDEX")) {
        tr_.sql << QStringLiteral("DROP INDEX ") + quoteIdent(name);
    } else {
        const QString seq = quoteString(s.name.joined());
        tr_.sql << QStringLiteral("SELECT ora_raise('ORA-02289: sequence does not exist (' || %1 || ')') "
                                  "WHERE NOT EXISTS (SELECT 1 FROM \"ORA$SEQUENCES\" WHERE NAME = %1)")
                       .arg(seq);
        tr_.sql << QStringLiteral("DELETE FROM \"ORA$SEQUENCES\" WHERE NAME = %1").arg(seq);
    }
}

void Emitter::alterTableAdd(AlterTableAdd& s)
{
    tr_.kind = StatementKind::Ddl;
    for (ColumnDef& c : s.columns) {
        QString out = QStringLiteral("ALTER TABLE ") + tableName(s.table) + QLatin1String(" ADD COLUMN ");
        columnDef(c, out);
        tr_.sql << out;
    }
}

void Emitter::truncate(const Name& table)
{
    tr_.kind = StatementKind::Ddl;
    tr_.sql << QStringLiteral("DELETE FROM ") + tableName(table);
}

}  // namespace arven::sql::tr
