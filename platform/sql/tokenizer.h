#pragma once
// The Oracle lexer, for SQL statements and PL/SQL blocks alike: words,
// quoted identifiers, text literals (with '' inside, q'[...]' and N'...'),
// numbers, bind markers (:NAME, :1) and operators. Comments (including
// optimizer hints) are dropped. An unterminated literal, identifier or
// comment is an EDatabaseError. The PL/SQL side (plsql_lexer.h) reads the
// same tokens.
#include <QString>
#include <QStringList>
#include <vector>

namespace arven::sql {

enum class TokKind {
    Word,         // identifier or keyword, unquoted; `upper` holds it in upper case
    QuotedIdent,  // "Name": `text` is the name without quotes
    String,       // 'text': `text` is the value with '' undoubled
    Number,       // `text` as written
    Bind,         // :NAME or :1 : `text` is the name as written
    Op,           // ( ) , . ; + - * / || = <> < > <= >= := => (+) and so on
    End,
};

struct Token {
    TokKind kind = TokKind::End;
    QString text;
    QString upper;  // Word: text in upper case; Op: the operator; others: empty
    int pos = 0;    // offset in the source
    int len = 0;

    bool isWord(const char* w) const { return kind == TokKind::Word && upper == QLatin1String(w); }
    bool isOp(const char* o) const { return kind == TokKind::Op && upper == QLatin1String(o); }
};

// What the block parser needs beyond SQL: the operators ** << >>, any other
// character passed on as an operator (the parser names it), and errors that
// say "PL/SQL: ... at line L, column C" instead of an Oracle code and offset.
enum class Dialect { Sql, Plsql };

// The tokens of `text`, ending with one End token.
std::vector<Token> tokenize(const QString& text, Dialect dialect = Dialect::Sql);

// "line L, column C" of an offset, for error messages.
QString describePosition(const QString& source, int offset);

// Quotes an identifier for SQLite ("" doubled inside).
QString quoteIdent(const QString& name);
// Names quoted and separated by ", ": column lists of INSERT, views, USING.
QString quoteIdentList(const QStringList& names);
// Quotes a text literal ('' doubled inside).
QString quoteString(const QString& value);

}  // namespace arven::sql
