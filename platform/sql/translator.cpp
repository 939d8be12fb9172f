// First cut of the translator: a token-level pass (upper-cased identifiers,
// schema-qualified names, DUAL, SYSDATE, USER, NEXTVAL, '' as null, binds).
#include "platform/sql/translator.h"

#include "platform/data/errors.h"
#include "platform/sql/tokenizer.h"

namespace arven::sql {

namespace {

const char* const kKnownSchemas[] = {"ARVEN", "ARVEN_PEC", "ARVEN_VEN", "ARVEN_PCP", "ARVEN_RH", "ARVEN_FIS"};

class DefaultCatalog : public Catalog {};

bool isNamePart(const Token& t) { return t.kind == TokKind::Word || t.kind == TokKind::QuotedIdent; }
QString partName(const Token& t) { return t.kind == TokKind::Word ? t.upper : t.text; }

}  // namespace

bool isKnownSchema(const QString& upperName)
{
    for (const char* s : kKnownSchemas)
        if (upperName == QLatin1String(s)) return true;
    return false;
}

const Catalog& defaultCatalog()
{
    static const DefaultCatalog c;
    return c;
}

QString extensionFunctionName(const QString& upperName) { return QStringLiteral("X$") + upperName; }

Translation translate(const QString& text, const Catalog& catalog)
{
    const std::vector<Token> toks = tokenize(text);
    Translation tr;
    QString out;
    auto put = [&](const QString& s) {
        if (!out.isEmpty() && !out.endsWith(QLatin1Char(' ')) && !out.endsWith(QLatin1Char('(')) && s != QLatin1String(")")
            && s != QLatin1String(","))
            out += QLatin1Char(' ');
        out += s;
    };
    size_t i = 0;
    if (toks[0].kind == TokKind::End) throw EDatabaseError(QStringLiteral("ORA-00900: empty statement"));
    const QString first = toks[0].upper;
    if (first == QLatin1String("SELECT") || first == QLatin1String("WITH")) tr.kind = StatementKind::Query;
    else if (first == QLatin1String("INSERT") || first == QLatin1String("UPDATE") || first == QLatin1String("DELETE"))
        tr.kind = StatementKind::Dml;
    else if (first == QLatin1String("CREATE") || first == QLatin1String("DROP")) tr.kind = StatementKind::Ddl;
    else if (first == QLatin1String("COMMIT")) { tr.kind = StatementKind::Commit; return tr; }
    else if (first == QLatin1String("ROLLBACK")) { tr.kind = StatementKind::Rollback; return tr; }
    else { tr.kind = StatementKind::Command; return tr; }

    // CREATE SEQUENCE name [START WITH n] [INCREMENT BY n]
    if (first == QLatin1String("CREATE") && toks[1].isWord("SEQUENCE")) {
        QStringList parts;
        size_t j = 2;
        while (isNamePart(toks[j])) {
            parts << partName(toks[j]);
            if (!toks[j + 1].isOp(".")) { ++j; break; }
            j += 2;
        }
        qint64 start = 1, inc = 1;
        while (toks[j].kind != TokKind::End) {
            if (toks[j].isWord("START") && toks[j + 1].isWord("WITH")) { start = toks[j + 2].text.toLongLong(); j += 3; }
            else if (toks[j].isWord("INCREMENT") && toks[j + 1].isWord("BY")) { inc = toks[j + 2].text.toLongLong(); j += 3; }
            else ++j;
        }
        const QString name = parts.join(QLatin1Char('.'));
        tr.sql << QStringLiteral("INSERT INTO \"ORA$SEQUENCES\" (NAME, NEXT_VALUE, INCREMENT_BY) VALUES (%1, %2, %3)")
                      .arg(quoteString(name)).arg(start).arg(inc);
        return tr;
    }
    bool globalTemp = false;
    if (first == QLatin1String("CREATE") && toks[1].isWord("GLOBAL") && toks[2].isWord("TEMPORARY")) globalTemp = true;
    if (first == QLatin1String("CREATE")) {
        // register the schema of the new object
        size_t j = 1;
        while (toks[j].kind == TokKind::Word && !toks[j + 1].isOp(".") && !toks[j + 1].isOp("(") && toks[j + 1].kind != TokKind::End) ++j;
        if (isNamePart(toks[j]) && toks[j + 1].isOp(".") && toks[j].kind == TokKind::Word)
            tr.sql << QStringLiteral("INSERT OR IGNORE INTO \"ORA$SCHEMAS\" (NAME) VALUES (%1)").arg(quoteString(toks[j].upper));
    }
    QString limit;
    while (toks[i].kind != TokKind::End) {
        if ((toks[i].isWord("WHERE") || toks[i].isWord("AND")) && toks[i + 1].isWord("ROWNUM")
            && (toks[i + 2].isOp("=") || toks[i + 2].isOp("<=") || toks[i + 2].isOp("<"))
            && toks[i + 3].kind == TokKind::Number) {
            qint64 n = toks[i + 3].text.toLongLong();
            if (toks[i + 2].isOp("<")) n -= 1;
            else if (toks[i + 2].isOp("=") && n > 1) n = 0;
            limit = QStringLiteral(" LIMIT %1").arg(n);
            const bool where = toks[i].isWord("WHERE");
            i += 4;
            if (where) {
                if (toks[i].isWord("AND")) { put(QStringLiteral("WHERE")); ++i; }
            }
            continue;
        }
        if (globalTemp && i == 0) {
            put(QStringLiteral("CREATE TEMP"));
            i = 3;
            continue;
        }
        if (globalTemp && toks[i].isWord("ON") && toks[i + 1].isWord("COMMIT")) break;
        const Token& t = toks[i];
        if (t.isOp(";") && toks[i + 1].kind == TokKind::End) { ++i; continue; }
        if (t.kind == TokKind::Word && t.upper == QLatin1String("DELETE") && i == 0 && !toks[1].isWord("FROM")) {
            put(QStringLiteral("DELETE FROM"));
            ++i;
            continue;
        }
        if (t.kind == TokKind::Word && t.upper == QLatin1String("FROM") && toks[i + 1].isWord("DUAL")) {
            i += 2;
            continue;
        }
        if (isNamePart(t)) {
            QStringList parts{partName(t)};
            std::vector<bool> quoted{t.kind == TokKind::QuotedIdent};
            size_t j = i + 1;
            while (toks[j].isOp(".") && isNamePart(toks[j + 1])) {
                parts << partName(toks[j + 1]);
                quoted.push_back(toks[j + 1].kind == TokKind::QuotedIdent);
                j += 2;
            }
            const QString full = parts.join(QLatin1Char('.'));
            i = j;
            if (parts.size() > 1 && (parts.last() == QLatin1String("NEXTVAL") || parts.last() == QLatin1String("CURRVAL"))) {
                parts.removeLast();
                tr.usesSequence = true;
                put(QStringLiteral("ora_nextval(%1)").arg(quoteString(parts.join(QLatin1Char('.')))));
                continue;
            }
            if (const FunctionDef* f = catalog.function(full)) {
                const bool call = toks[i].isOp("(");
                put(quoteIdent(extensionFunctionName(full)) + (call ? QString() : QStringLiteral("()")));
                Q_UNUSED(f);
                continue;
            }
            if (parts.size() == 1 && !quoted[0]) {
                const QString& w = parts[0];
                if (w == QLatin1String("SYSDATE")) { put(QStringLiteral("ora_sysdate()")); continue; }
                if (w == QLatin1String("USER")) { put(QStringLiteral("ora_user()")); continue; }
                if (w == QLatin1String("NVL")) { put(QStringLiteral("coalesce")); continue; }
                put(w);
                continue;
            }
            if (parts.size() >= 2 && !quoted[0] && catalog.isSchema(parts[0])) {
                QString name = quoteIdent(parts[0] + QLatin1Char('.') + parts[1]);
                for (int k = 2; k < parts.size(); ++k) name += QLatin1Char('.') + quoteIdent(parts[k]);
                put(name);
                continue;
            }
            QStringList q;
            for (const QString& p : parts) q << quoteIdent(p);
            put(q.join(QLatin1Char('.')));
            continue;
        }
        switch (t.kind) {
        case TokKind::String:
            put(t.text.isEmpty() ? QStringLiteral("NULL") : quoteString(t.text));
            break;
        case TokKind::Number:
            put(t.text);
            break;
        case TokKind::Bind: {
            int idx = -1;
            for (int k = 0; k < tr.params.size(); ++k)
                if (tr.params[k].compare(t.text, Qt::CaseInsensitive) == 0) { idx = k; break; }
            if (idx < 0) { tr.params << t.text; idx = tr.params.size() - 1; }
            put(QStringLiteral("?%1").arg(idx + 1));
            break;
        }
        case TokKind::Op:
            if (t.upper == QLatin1String("(+)"))
                throw EDatabaseError(QStringLiteral("Outer-join operator (+) is not supported; use LEFT JOIN"));
            put(t.upper);
            break;
        default:
            break;
        }
        ++i;
    }
    if (globalTemp) {
        const bool del = !text.contains(QLatin1String("PRESERVE ROWS"), Qt::CaseInsensitive);
        // the table name is the first quoted name after TABLE
        const int a = out.indexOf(QLatin1Char('"'));
        const int b = out.indexOf(QLatin1Char('"'), a + 1);
        const QString name = out.mid(a + 1, b - a - 1);
        tr.sql << QStringLiteral("INSERT INTO \"ORA$TEMP_TABLES\" (NAME, DDL, ON_COMMIT_DELETE) VALUES (%1, %2, %3)")
                      .arg(quoteString(name), quoteString(out)).arg(del ? 1 : 0);
        return tr;
    }
    tr.sql << out + limit;
    return tr;
}

}  // namespace arven::sql
