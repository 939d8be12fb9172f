// The parser's shared core: token access, the errors that name the token
// met and its position, the reserved words, and the nesting guard. The
// grammar itself lives beside the emitter of each construct:
//   tr_parse_expr.cpp    expressions (OR < AND < NOT < comparison < + - || < * / < unary < primary)
//   tr_parse_select.cpp  queries: WITH, set operators, query blocks, FROM items
//   tr_parse_dml.cpp     INSERT, UPDATE, DELETE
//   tr_parse_ddl.cpp     CREATE / DROP / ALTER TABLE ADD and column definitions
#include "platform/sql/tr_parser.h"

#include "platform/data/errors.h"

#include <QSet>

namespace arven::sql::tr {

namespace {

const QSet<QString>& reserved()
{
    static const QSet<QString> s = [] {
        QSet<QString> r;
        for (const char* w :
             {"FROM", "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "MINUS", "EXCEPT", "CONNECT", "START",
              "INTO", "FOR", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL", "ON", "USING", "SET",
              "VALUES", "AND", "OR", "NOT", "IS", "NULL", "LIKE", "BETWEEN", "IN", "AS", "SELECT", "THEN", "WHEN",
              "ELSE", "END", "ASC", "DESC", "NULLS", "BY", "WITH", "RETURNING", "FETCH", "OFFSET", "LIMIT", "MODEL",
              "PIVOT", "UNPIVOT", "WINDOW", "DISTINCT", "ALL", "ANY", "SOME", "CASE", "EXISTS", "PRIOR", "ESCAPE",
              "OUTER", "LOG", "ERRORS", "PARTITION", "SAMPLE"})
            r.insert(QString::fromLatin1(w));
        return r;
    }();
    return s;
}

QString describe(const Token& t)
{
    switch (t.kind) {
    case TokKind::End: return QStringLiteral("the end of the statement");
    case TokKind::String: return QStringLiteral("'%1'").arg(t.text.left(40));
    case TokKind::QuotedIdent: return QStringLiteral("\"%1\"").arg(t.text);
    case TokKind::Bind: return QStringLiteral(":%1").arg(t.text);
    default: return QStringLiteral("\"%1\"").arg(t.text);
    }
}

}  // namespace

bool isReservedWord(const QString& upper) { return reserved().contains(upper); }

const Token& Parser::peek(int k) const
{
    const int i = p_ + k;
    if (i < 0) return t_.front();
    if (i >= static_cast<int>(t_.size())) return t_.back();
    return t_[i];
}

void Parser::fail(const QString& expected) const
{
    const Token& t = peek();
    throw EDatabaseError(QStringLiteral("ORA-00933: SQL command not properly ended: expected %1 but found %2 at position %3")
                             .arg(expected, describe(t))
                             .arg(t.pos + 1));
}

void Parser::unsupported(const QString& what) const
{
    throw EDatabaseError(QStringLiteral("ORA-03001: unimplemented feature: %1 (at position %2)").arg(what).arg(peek().pos + 1));
}

void Parser::expectEnd()
{
    acceptOp(";");
    if (peek().kind != TokKind::End) fail(QStringLiteral("the end of the statement"));
}

bool Parser::acceptWord(const char* w)
{
    if (peek().isWord(w)) {
        ++p_;
        return true;
    }
    return false;
}

bool Parser::acceptOp(const char* o)
{
    if (peek().isOp(o)) {
        ++p_;
        return true;
    }
    return false;
}

void Parser::expectWord(const char* w)
{
    if (!acceptWord(w)) fail(QString::fromLatin1(w));
}

void Parser::expectOp(const char* o)
{
    if (!acceptOp(o)) fail(QStringLiteral("\"%1\"").arg(QLatin1String(o)));
}

ExprP Parser::make(Expr::K k, int begin)
{
    auto e = std::make_unique<Expr>();
    e->k = k;
    e->tokBegin = begin;
    e->tokEnd = p_;
    return e;
}

// Nesting deeper than this is refused rather than risking the stack.
constexpr int kMaxDepth = 150;

Parser::DepthGuard::DepthGuard(Parser& p) : p_(p)
{
    if (++p_.depth_ > kMaxDepth) {
        --p_.depth_;
        throw EDatabaseError(QStringLiteral("ORA-01003: statement nested too deeply (at position %1)").arg(p.peek().pos + 1));
    }
}

}  // namespace arven::sql::tr
