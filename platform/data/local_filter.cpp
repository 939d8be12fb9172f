/*
 * Turns a client-side filter text into an expression tree and tests rows against it. tokenize
 * splits the text into words, quoted names, text literals, numbers and operators; Parser builds
 * the tree by recursive descent, OR binding loosest, then AND, then NOT, then one comparison, LIKE
 * or IS NULL. Field names become column indexes through the FieldResolver during parsing, so
 * matching a row (one QVariant per column) needs no further lookups. Syntax errors raise
 * EDatabaseError with a 1-based position.
 */
#include "platform/data/local_filter.h"

#include "platform/data/errors.h"
#include "platform/data/text_case.h"
#include "platform/data/value.h"
#include "platform/data/value_compare.h"

namespace arven::data {

namespace {

enum class Tok { End, Word, Quoted, Text, Number, Op, LParen, RParen, Comma };

struct Token {
    Tok kind = Tok::End;
    QString text;
    int pos = 0;
};

// Each token keeps its start offset for error messages; the list always ends with an End token at
// the text's length, so the parser can peek one token past any Word without a bounds check.
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    const int n = s.size();
    int i = 0;
    auto fail = [&](const QString& what, int at) {
        throw EDatabaseError(QStringLiteral("Filter expression: %1 at position %2").arg(what).arg(at + 1));
    };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) { ++i; continue; }
        Token t;
        t.pos = i;
        if (c == QLatin1Char('\'')) {
            QString text;
            ++i;
            for (;;) {
                if (i >= n) fail(QStringLiteral("unterminated text"), t.pos);
                if (s[i] == QLatin1Char('\'')) {
                    // A doubled quote inside text stands for one quote: 'it''s' yields it's.
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) { text += QLatin1Char('\''); i += 2; continue; }
                    ++i;
                    break;
                }
                text += s[i++];
            }
            t.kind = Tok::Text;
            t.text = text;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('[')) {
            // A name in "..." or [...] runs to the first closing character, with no escape, so
            // [Unit Price] yields the field name Unit Price.
            const QChar close = c == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char(']');
            const int end = s.indexOf(close, i + 1);
            if (end < 0) fail(QStringLiteral("unterminated name"), i);
            t.kind = Tok::Quoted;
            t.text = s.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.'))) ++j;
            // The exponent is consumed only when digits follow; in "2e" the e stays behind and
            // becomes a separate word.
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-'))) ++k;
                if (k < n && s[k].isDigit()) {
                    j = k;
                    while (j < n && s[j].isDigit()) ++j;
                }
            }
            t.kind = Tok::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            // Dots, $ and # are part of a word, so a qualified name such as T.NAME reaches the
            // resolver as one token.
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') || s[j] == QLatin1Char('$')
                             || s[j] == QLatin1Char('#') || s[j] == QLatin1Char('.')))
                ++j;
            t.kind = Tok::Word;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('(')) { t.kind = Tok::LParen; ++i; }
        else if (c == QLatin1Char(')')) { t.kind = Tok::RParen; ++i; }
        else if (c == QLatin1Char(',')) { t.kind = Tok::Comma; ++i; }
        else if (c == QLatin1Char('-') && i + 1 < n && (s[i + 1].isDigit() || s[i + 1] == QLatin1Char('.'))) {
            // A signed number: only where an operand is due (the parser checks).
            int j = i + 1;
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.'))) ++j;
            // This branch reads no exponent, so -1e5 splits into the number -1 and the word e5.
            t.kind = Tok::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else {
            // Two-character operators come first so that "<=" is not read as "<" followed by "=";
            // any other character, such as "+", raises.
            static const char* const ops[] = {"<>", "<=", ">=", "!=", "=", "<", ">"};
            bool found = false;
            for (const char* op : ops) {
                const QLatin1String o(op);
                if (s.mid(i, o.size()) == o) {
                    t.kind = Tok::Op;
                    t.text = o;
                    i += o.size();
                    found = true;
                    break;
                }
            }
            if (!found) fail(QStringLiteral("unexpected '%1'").arg(c), i);
        }
        out.push_back(t);
    }
    Token end;
    end.pos = n;
    out.push_back(end);
    return out;
}

}  // namespace

// One struct serves every kind: a and b are the children (b only for binary nodes), field is the
// column index of a Field node, and value holds a Literal (a null QVariant for NULL).
struct FilterExpression::Node {
    enum Kind { And, Or, Not, Compare, Like, IsNull, Field, Literal, Upper, Lower, Trim } kind;
    std::unique_ptr<Node> a, b;
    QString op;            // comparison operator
    bool negated = false;  // NOT LIKE, IS NOT NULL
    int field = -1;
    QVariant value;

    explicit Node(Kind k) : kind(k) {}
};

namespace {

using Node = FilterExpression::Node;

class Parser {
public:
    Parser(const QString& text, const FilterExpression::FieldResolver& fields)
        : toks_(tokenize(text)), fields_(fields) {}

    std::unique_ptr<Node> parseAll()
    {
        auto n = orExpr();
        // Anything left over is an error: "A = 1 B" fails at B.
        if (peek().kind != Tok::End) fail(QStringLiteral("unexpected '%1'").arg(peek().text));
        return n;
    }

private:
    const Token& peek() const { return toks_[pos_]; }
    Token take() { return toks_[pos_++]; }
    // Keywords match only Word tokens and ignore case, so a quoted "AND" is still a field name.
    bool isWord(const char* w) const
    {
        return peek().kind == Tok::Word && peek().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    [[noreturn]] void fail(const QString& what) const
    {
        throw EDatabaseError(QStringLiteral("Filter expression: %1 at position %2").arg(what).arg(peek().pos + 1));
    }

    // The loop builds a left-leaning tree: A OR B OR C becomes (A OR B) OR C; andExpr does the
    // same for AND.
    std::unique_ptr<Node> orExpr()
    {
        auto left = andExpr();
        while (isWord("OR")) {
            take();
            auto n = std::make_unique<Node>(Node::Or);
            n->a = std::move(left);
            n->b = andExpr();
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<Node> andExpr()
    {
        auto left = notExpr();
        while (isWord("AND")) {
            take();
            auto n = std::make_unique<Node>(Node::And);
            n->a = std::move(left);
            n->b = notExpr();
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<Node> notExpr()
    {
        // NOT recurses into itself, so NOT NOT X is accepted; a parenthesis restarts at orExpr, so
        // only conditions, not operands, can be grouped.
        if (isWord("NOT")) {
            take();
            auto n = std::make_unique<Node>(Node::Not);
            n->a = notExpr();
            return n;
        }
        if (peek().kind == Tok::LParen) {
            take();
            auto n = orExpr();
            if (peek().kind != Tok::RParen) fail(QStringLiteral("')' expected"));
            take();
            return n;
        }
        return condition();
    }

    // After the first operand exactly one of IS [NOT] NULL, [NOT] LIKE or a comparison operator
    // must follow; a bare operand raises "comparison expected".
    std::unique_ptr<Node> condition()
    {
        auto left = operand();
        if (isWord("IS")) {
            take();
            auto n = std::make_unique<Node>(Node::IsNull);
            if (isWord("NOT")) { take(); n->negated = true; }
            if (!isWord("NULL")) fail(QStringLiteral("NULL expected"));
            take();
            n->a = std::move(left);
            return n;
        }
        bool negated = false;
        // NOT after an operand is only allowed as the start of NOT LIKE.
        if (isWord("NOT")) { take(); negated = true; if (!isWord("LIKE")) fail(QStringLiteral("LIKE expected")); }
        if (isWord("LIKE")) {
            take();
            auto n = std::make_unique<Node>(Node::Like);
            n->negated = negated;
            n->a = std::move(left);
            n->b = operand();
            return n;
        }
        if (peek().kind != Tok::Op) fail(QStringLiteral("comparison expected"));
        auto n = std::make_unique<Node>(Node::Compare);
        n->op = take().text;
        // != is stored as <>, so test handles a single spelling.
        if (n->op == QLatin1String("!=")) n->op = QStringLiteral("<>");
        n->a = std::move(left);
        n->b = operand();
        // Both orders are tried so a literal on either side is typed: Qty > 5 and 5 < Qty compare
        // alike. The conversion happens once, during parsing, so a literal that convertValue
        // cannot convert makes parse fail.
        typeLiteral(*n->a, *n->b);
        typeLiteral(*n->b, *n->a);
        return n;
    }

    // A literal compared with a field takes the field's type, so that
    // numbers compare as numbers and dates as dates.
    void typeLiteral(const Node& fieldSide, Node& literal)
    {
        // Text fields keep the literal unchanged, and a NULL literal stays null so the null rules
        // in test still see it.
        if (fieldSide.kind != Node::Field || literal.kind != Node::Literal || isNull(literal.value)) return;
        const FieldType t = fields_.typeOf(fieldSide.field);
        if (isNumericType(t) || isDateType(t)) literal.value = convertValue(literal.value, t);
    }

    std::unique_ptr<Node> operand()
    {
        // Copied, because take() moves past it.
        const Token t = peek();
        switch (t.kind) {
        case Tok::Text: {
            take();
            auto n = std::make_unique<Node>(Node::Literal);
            n->value = t.text;
            return n;
        }
        case Tok::Number: {
            take();
            auto n = std::make_unique<Node>(Node::Literal);
            bool ok = false;
            // Whole numbers within 64 bits stay qint64 (-3 included); 1.5 or 1e3 fail toLongLong
            // and become double.
            const qint64 i = t.text.toLongLong(&ok);
            if (ok) n->value = QVariant::fromValue<qint64>(i);
            else {
                const double d = t.text.toDouble(&ok);
                if (!ok) fail(QStringLiteral("bad number '%1'").arg(t.text));
                n->value = d;
            }
            return n;
        }
        case Tok::Quoted:
            take();
            return fieldNode(t.text);
        case Tok::Word: {
            if (isWord("NULL")) { take(); return std::make_unique<Node>(Node::Literal); }
            static const struct { const char* name; Node::Kind kind; } fns[] = {
                {"UPPER", Node::Upper}, {"LOWER", Node::Lower}, {"TRIM", Node::Trim}};
            for (const auto& f : fns) {
                // A function name counts only when "(" follows directly, so a field called UPPER
                // still works; the argument is one operand, so UPPER(TRIM(Name)) nests but UPPER(A
                // = B) fails.
                if (isWord(f.name) && toks_[pos_ + 1].kind == Tok::LParen) {
                    take();
                    take();
                    auto n = std::make_unique<Node>(f.kind);
                    n->a = operand();
                    if (peek().kind != Tok::RParen) fail(QStringLiteral("')' expected"));
                    take();
                    return n;
                }
            }
            if (isWord("AND") || isWord("OR") || isWord("NOT") || isWord("LIKE") || isWord("IS"))
                fail(QStringLiteral("operand expected"));
            // Any other word is taken as a field name.
            take();
            return fieldNode(t.text);
        }
        default:
            fail(QStringLiteral("operand expected"));
        }
    }

    std::unique_ptr<Node> fieldNode(const QString& name)
    {
        const int idx = fields_.indexOf(name);
        // Unknown names fail at parse time; this message carries no position.
        if (idx < 0) throw EDatabaseError(QStringLiteral("Filter expression: field '%1' not found").arg(name));
        auto n = std::make_unique<Node>(Node::Field);
        n->field = idx;
        return n;
    }

    std::vector<Token> toks_;
    size_t pos_ = 0;
    // Only a reference: the resolver is used during parsing alone, since the finished tree keeps
    // column indexes.
    const FilterExpression::FieldResolver& fields_;
};

// Yields values only; UPPER, LOWER and TRIM pass a null through and turn anything else into text,
// so UPPER(Qty) compares as a string. Condition kinds yield a null QVariant here.
QVariant eval(const Node& n, const std::vector<QVariant>& row)
{
    switch (n.kind) {
    case Node::Field: return row.at(n.field);
    case Node::Literal: return n.value;
    case Node::Upper: { const QVariant v = eval(*n.a, row); return isNull(v) ? v : QVariant(upperEachCharacter(valueToString(v))); }
    case Node::Lower: { const QVariant v = eval(*n.a, row); return isNull(v) ? v : QVariant(lowerEachCharacter(valueToString(v))); }
    case Node::Trim: { const QVariant v = eval(*n.a, row); return isNull(v) ? v : QVariant(valueToString(v).trimmed()); }
    default: return {};
    }
}

bool test(const Node& n, const std::vector<QVariant>& row, bool ci)
{
    switch (n.kind) {
    // && and || short-circuit, so the right side is not evaluated once the left decides.
    case Node::And: return test(*n.a, row, ci) && test(*n.b, row, ci);
    case Node::Or: return test(*n.a, row, ci) || test(*n.b, row, ci);
    case Node::Not: return !test(*n.a, row, ci);
    // Comparing with negated flips the result for IS NOT NULL.
    case Node::IsNull: return isNull(eval(*n.a, row)) != n.negated;
    case Node::Like: {
        const QVariant v = eval(*n.a, row);
        const QVariant p = eval(*n.b, row);
        // A null on either side makes LIKE false, and NOT LIKE false as well.
        if (isNull(v) || isNull(p)) return false;
        return likeMatch(valueToString(v), valueToString(p), ci) != n.negated;
    }
    case Node::Compare: {
        const QVariant a = eval(*n.a, row);
        const QVariant b = eval(*n.b, row);
        // "X = NULL" asks whether X is null, as the old filters did.
        const bool litNull = (n.b->kind == Node::Literal && isNull(n.b->value))
            || (n.a->kind == Node::Literal && isNull(n.a->value));
        // With a literal NULL, = holds only when both sides are null, <> holds otherwise, and
        // every other operator is false. Only a plain NULL literal counts; UPPER(NULL) falls
        // through to the next rule.
        if (litNull) {
            const bool bothNull = isNull(a) && isNull(b);
            if (n.op == QLatin1String("=")) return bothNull;
            if (n.op == QLatin1String("<>")) return !bothNull;
            return false;
        }
        // Otherwise any null makes every comparison false, <> included.
        if (isNull(a) || isNull(b)) return false;
        const int c = compareValues(a, b, ci);
        if (n.op == QLatin1String("=")) return c == 0;
        if (n.op == QLatin1String("<>")) return c != 0;
        if (n.op == QLatin1String("<")) return c < 0;
        if (n.op == QLatin1String("<=")) return c <= 0;
        if (n.op == QLatin1String(">")) return c > 0;
        // The only operator left is >=, since the tokenizer yields six operators and != was folded
        // into <>.
        return c >= 0;
    }
    default: {
        // A bare operand counts as true when it is a non-zero, non-empty value.
        const QVariant v = eval(n, row);
        return !isNull(v) && valueToString(v) != QLatin1String("0") && !valueToString(v).isEmpty();
    }
    }
}

}  // namespace

// Defined here, where Node is complete, so that the tree held in root_ can be destroyed.
FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;

std::unique_ptr<FilterExpression> FilterExpression::parse(const QString& text, const FieldResolver& fields,
                                                          bool caseInsensitive)
{
    std::unique_ptr<FilterExpression> f(new FilterExpression());
    // Parsing raises before root_ is set, so a bad text returns no expression at all.
    Parser p(text, fields);
    f->root_ = p.parseAll();
    f->caseInsensitive_ = caseInsensitive;
    return f;
}

bool FilterExpression::matches(const std::vector<QVariant>& row) const
{
    // row.at(field) throws std::out_of_range when the row has fewer values than the resolver's
    // indexes assume.
    return test(*root_, row, caseInsensitive_);
}

// % matches any run of characters, including none, and _ matches exactly one; there is no escape.
// starP and starT remember the last % and where its run ended; on a mismatch that run takes one
// more character. Text abcd against a%d: a matches, % is noted at t=1, b and c each fail against d
// and are absorbed, then d matches and the pattern is used up.
bool likeMatch(const QString& text, const QString& pattern, bool caseInsensitive)
{
    // Iterative wildcard match with back-tracking to the last '%'.
    auto same = [caseInsensitive](QChar a, QChar b) {
        return a == b || (caseInsensitive && a.toCaseFolded() == b.toCaseFolded());
    };
    const int n = text.size(), m = pattern.size();
    int t = 0, p = 0, starP = -1, starT = 0;
    while (t < n) {
        if (p < m && pattern[p] == QLatin1Char('%')) {
            starP = p++;
            starT = t;
        } else if (p < m && (pattern[p] == QLatin1Char('_')
                             || same(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < m && pattern[p] == QLatin1Char('%')) ++p;
    // True only when the whole pattern is used: ab fails against abc, and abc fails against ab
    // inside the loop.
    return p == m;
}

}  // namespace arven::data
