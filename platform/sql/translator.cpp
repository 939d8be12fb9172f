// The translator's entry point: tokenizes, picks the statement form by its
// first words, parses it (tr_parser.h, tr_parse_*.cpp) and emits SQLite
// text (tr_emit.h, the other tr_*.cpp).
// Statements that are not SQL (SET ROLE ..., GRANT ...) are Commands for the
// extensions' command handlers.
#include "platform/sql/translator.h"

#include "platform/data/errors.h"
#include "platform/sql/tr_emit.h"
#include "platform/sql/tr_parser.h"

namespace arven::sql {

namespace {

// Matched by exact, case-sensitive comparison in isKnownSchema, so entries must stay upper-case
// like the names callers pass.
const char* const kKnownSchemas[] = {"ARVEN", "ARVEN_PEC", "ARVEN_VEN", "ARVEN_PCP", "ARVEN_RH", "ARVEN_FIS"};

// Overrides nothing: isSchema falls back to isKnownSchema, no table is temporary and no extension
// function is found.
class DefaultCatalog : public Catalog {};

}  // namespace

// Linear scan; a lower-case name such as arven returns false because nothing is upper-cased here.
bool isKnownSchema(const QString& upperName)
{
    for (const char* s : kKnownSchemas)
        if (upperName == QLatin1String(s)) return true;
    return false;
}

const Catalog& defaultCatalog()
{
    // Function-local static with thread-safe initialisation, built on first call, so the returned
    // reference stays valid and can serve as a default argument.
    static const DefaultCatalog c;
    return c;
}

// Plain prefixing, e.g. ARVEN.FOO becomes X$ARVEN.FOO, with the dot kept inside the one name.
QString extensionFunctionName(const QString& upperName) { return QStringLiteral("X$") + upperName; }

Translation translate(const QString& text, const Catalog& catalog, Target target)
{
    const std::vector<Token> toks = tokenize(text);
    Translation tr;
    // Parser and emitter read the same token vector; the emitter writes its statements, binds and
    // flags straight into tr, which every branch returns.
    tr::Parser p(toks);
    tr::Emitter em(toks, catalog, tr, target);
    const Token& t0 = p.peek();
    // Empty text or a lone semicolon is rejected; a semicolon followed by more tokens is not
    // caught here.
    if (t0.kind == TokKind::End || (t0.isOp(";") && p.peek(1).kind == TokKind::End))
        throw EDatabaseError(QStringLiteral("ORA-00900: invalid SQL statement (empty)"));

    // A query is recognised from at most two tokens: SELECT, WITH, or one opening parenthesis
    // directly before either.
    if (t0.isWord("SELECT") || t0.isWord("WITH") || (t0.isOp("(") && (p.peek(1).isWord("SELECT") || p.peek(1).isWord("WITH")))) {
        tr.kind = StatementKind::Query;
        tr::SelectP s = p.parseSelect();
        // Checked before emitting, so the emitter only sees a query parsed to its end.
        p.expectEnd();
        QString out;
        em.select(*s, out);
        tr.sql << out;
        return tr;
    }
    // Text starting with an operator or literal is not parsed and goes on as a Command.
    if (t0.kind != TokKind::Word) {
        tr.kind = StatementKind::Command;
        return tr;
    }
    const QString& w = t0.upper;
    if (w == QLatin1String("INSERT")) {
        // The parse methods start after the leading keyword, so it is consumed first; tr.kind is
        // not set here, so it is whatever the emitter leaves or Query by default.
        p.acceptWord("INSERT");
        if (p.peek().isWord("ALL") || p.peek().isWord("FIRST")) p.unsupported(QStringLiteral("multi-table INSERT"));
        tr::Insert s = p.parseInsert();
        em.insert(s);
        return tr;
    }
    if (w == QLatin1String("UPDATE")) {
        p.acceptWord("UPDATE");
        tr::Update s = p.parseUpdate();
        em.update(s);
        return tr;
    }
    if (w == QLatin1String("DELETE")) {
        p.acceptWord("DELETE");
        tr::Delete s = p.parseDelete();
        em.remove(s);
        return tr;
    }
    if (w == QLatin1String("MERGE")) p.unsupported(QStringLiteral("MERGE"));
    if (w == QLatin1String("CREATE")) {
        p.acceptWord("CREATE");
        bool orReplace = false;
        // OR REPLACE is accepted before any CREATE form, but only the view parser receives it.
        if (p.acceptWord("OR")) {
            p.expectWord("REPLACE");
            orReplace = true;
        }
        if (p.acceptWord("GLOBAL")) {
            p.expectWord("TEMPORARY");
            p.expectWord("TABLE");
            tr::CreateTable s = p.parseCreateTable(true);
            em.createTable(s);
            return tr;
        }
        if (p.acceptWord("TABLE")) {
            tr::CreateTable s = p.parseCreateTable(false);
            em.createTable(s);
            return tr;
        }
        // Order matters: NOFORCE or FORCE is consumed if present, otherwise VIEW is only peeked so
        // expectWord can consume it.
        if (p.acceptWord("NOFORCE") || p.acceptWord("FORCE") || p.peek().isWord("VIEW")) {
            p.expectWord("VIEW");
            tr::CreateView s = p.parseCreateView(orReplace);
            em.createView(s);
            return tr;
        }
        if (p.acceptWord("SEQUENCE")) {
            tr::CreateSequence s = p.parseCreateSequence();
            em.createSequence(s);
            return tr;
        }
        if (p.acceptWord("UNIQUE")) {
            p.expectWord("INDEX");
            tr::CreateIndex s = p.parseCreateIndex(true);
            em.createIndex(s);
            return tr;
        }
        if (p.acceptWord("INDEX")) {
            tr::CreateIndex s = p.parseCreateIndex(false);
            em.createIndex(s);
            return tr;
        }
        // Names the word after CREATE, e.g. CREATE TRIGGER.
        p.unsupported(QStringLiteral("CREATE %1").arg(p.peek().upper));
    }
    if (w == QLatin1String("DROP")) {
        p.acceptWord("DROP");
        tr::Drop s = p.parseDrop();
        em.drop(s);
        return tr;
    }
    // ALTER followed by anything but TABLE falls through to the Command case at the end.
    if (w == QLatin1String("ALTER") && p.peek(1).isWord("TABLE")) {
        p.acceptWord("ALTER");
        p.acceptWord("TABLE");
        tr::AlterTableAdd s = p.parseAlterTableAdd();
        em.alterTableAdd(s);
        return tr;
    }
    if (w == QLatin1String("TRUNCATE")) {
        p.acceptWord("TRUNCATE");
        p.expectWord("TABLE");
        tr::Name n = p.parseTableName();
        p.expectEnd();
        em.truncate(n);
        return tr;
    }
    // A Ddl translation with no statements, so nothing is run.
    if (w == QLatin1String("COMMENT") && p.peek(1).isWord("ON")) {
        tr.kind = StatementKind::Ddl;  // comments on tables and columns: nothing to keep
        return tr;
    }
    if (w == QLatin1String("COMMIT") || w == QLatin1String("ROLLBACK")) {
        // Both accepts run; only the one matching the first word consumes it, then an optional
        // WORK.
        p.acceptWord("COMMIT");
        p.acceptWord("ROLLBACK");
        p.acceptWord("WORK");
        if (p.peek().isWord("TO")) p.unsupported(QStringLiteral("ROLLBACK TO SAVEPOINT"));
        p.expectEnd();
        tr.kind = w == QLatin1String("COMMIT") ? StatementKind::Commit : StatementKind::Rollback;
        return tr;
    }
    // Any other leading word, such as SET or GRANT, is left unparsed for the extensions' command
    // handlers.
    tr.kind = StatementKind::Command;
    return tr;
}

}  // namespace arven::sql
