#pragma once
// The Oracle-dialect tokenizer: words, quoted identifiers, text literals
// (with '' inside, q'[...]' and N'...'), numbers, bind markers (:NAME, :1)
// and operators. Comments (including optimizer hints) are dropped. An
// unterminated literal, identifier or comment is an EDatabaseError.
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

// The tokens of `text`, ending with one End token.
std::vector<Token> tokenize(const QString& text);

// Quotes an identifier for SQLite ("" doubled inside).
QString quoteIdent(const QString& name);
// Names quoted and separated by ", ": column lists of INSERT, views, USING.
QString quoteIdentList(const QStringList& names);
// Quotes a text literal ('' doubled inside).
QString quoteString(const QString& value);

}  // namespace arven::sql
