// Stored statements checked by their tokens before anything runs them.
#include "platform/sql/statement_shape.h"

#include "platform/data/errors.h"
#include "platform/sql/tokenizer.h"

#include <vector>

namespace arven::sql {

namespace {

// The lexer's tokens, or none with the reason when it cannot read the text.
bool readTokens(const QString& text, std::vector<Token>& out, QString* problem)
{
    // A lexer error becomes false; its message is kept only when problem is non-null, and
    // isTemporaryTableDdl passes nullptr.
    try {
        out = tokenize(text);
        return true;
    } catch (const Exception& e) {
        if (problem) *problem = e.message();
        return false;
    }
}

}  // namespace

QueryShape queryShape(const QString& text)
{
    using V = QueryShape::Verdict;
    std::vector<Token> t;
    QString problem;
    if (!readTokens(text, t, &problem)) return {V::Unreadable, problem};
    // The tokens end with an End token, so the scans below stop there without bounds checks.
    size_t i = 0;
    while (t[i].isOp("(")) ++i;
    // Only blanks or comments give Empty; nothing but parentheses, such as "((", gives NotAQuery.
    if (t[i].kind == TokKind::End) return {i == 0 ? V::Empty : V::NotAQuery, {}};
    if (!t[i].isWord("SELECT") && !t[i].isWord("WITH")) return {V::NotAQuery, t[i].text};
    for (size_t k = i; t[k].kind != TokKind::End; ++k) {
        const Token& tok = t[k];
        if (tok.isOp(";")) {
            // "SELECT 1;" is OneQuery, while "SELECT 1; SELECT 2" is SeveralStatements.
            if (t[k + 1].kind == TokKind::End) break;  // one statement, ended as a script would
            return {V::SeveralStatements, {}};
        }
        // Quoted names and text literals are other kinds, so "INTO" or 'DELETE' never count.
        if (tok.kind != TokKind::Word) continue;
        for (const char* w : {"INSERT", "UPDATE", "DELETE", "MERGE", "INTO", "LOCK"})
            if (tok.isWord(w)) return {V::ChangesData, tok.text};
        if (tok.isWord("FOR") && t[k + 1].isWord("SHARE")) return {V::ChangesData, tok.text + QLatin1Char(' ') + t[k + 1].text};
    }
    return {V::OneQuery, {}};
}

bool isTemporaryTableDdl(const QString& ddl, const QString& table)
{
    std::vector<Token> t;
    if (!readTokens(ddl, t, nullptr)) return false;
    size_t i = 0;
    // Advances only on a match, so a failed alternative leaves i for the next one.
    auto word = [&](const char* w) {
        if (!t[i].isWord(w)) return false;
        ++i;
        return true;
    };
    if (!word("CREATE")) return false;
    if (word("GLOBAL")) {
        if (!word("TEMPORARY")) return false;
    } else if (!word("TEMP") && !word("TEMPORARY")) {
        return false;
    }
    if (!word("TABLE")) return false;
    // IF must continue with NOT EXISTS; IF EXISTS is refused.
    if (word("IF") && !(word("NOT") && word("EXISTS"))) return false;
    // A dotted "S"."T" fails at the next step, where "." is not "(".
    if (t[i].kind != TokKind::QuotedIdent || t[i].text != table) return false;
    ++i;
    // The column list: balanced parentheses, no statement end inside.
    if (!t[i].isOp("(")) return false;
    // The first pass reads the "(" itself; for "(a NUMBER(10,2))" depth goes 1, 2, 1, 0 and the
    // loop stops after the last ")".
    int depth = 0;
    do {
        if (t[i].kind == TokKind::End || t[i].isOp(";")) return false;
        if (t[i].isOp("(")) ++depth;
        if (t[i].isOp(")")) --depth;
        ++i;
    } while (depth > 0);
    // An ON clause must be complete, and then only End may follow.
    if (word("ON") && !(word("COMMIT") && (word("PRESERVE") || word("DELETE")) && word("ROWS"))) return false;
    return t[i].kind == TokKind::End;
}

QString refusedTemporaryTable(const QString& table)
{
    return QStringLiteral("Temporary table %1: its stored definition is not one CREATE TEMPORARY TABLE statement "
                          "for that table; it was not run").arg(table);
}

}  // namespace arven::sql
