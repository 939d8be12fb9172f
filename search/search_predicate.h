#pragma once
// The conditions the search dialogs write for an operator item and a typed
// value. The typed value only ever enters as a quoted text literal with its
// single quotes doubled, so no text changes the shape of the statement or
// filter it goes into; % and _ keep their pattern meaning. In a statement
// the literal never holds a line break either (statementLiteral): the
// dialogs find the parts of their statements by whole lines.
#include <QString>
#include <QStringList>

namespace arven {

// The operator list of the search dialogs, in the order of the drop-down.
QStringList searchOperators();

// 'text' with every single quote doubled.
QString quotedLiteral(const QString& text);

// The same text as quotedLiteral for a statement sent to the server, with
// each line break (CR, LF) written as CHR(13) or CHR(10) joined by ||, so a
// typed or pasted text never starts a line of the statement and still
// compares equal to the stored text: 'A' || CHR(10) || 'B'.
QString statementLiteral(const QString& text);

// "name" with every double quote doubled: a column name as an identifier.
QString quotedIdentifier(const QString& name);

// The predicate for an operator item and a value, always ending with a
// blank: "Contendo" LIKE '%v%', "Iniciado" LIKE 'v%', "Finalizado"
// LIKE '%v', any comparison item "op 'v'". v is the value trimmed.
QString Predicado(const QString& operador, const QString& valor);
// Predicado for a statement: the value as a statementLiteral.
QString statementPredicate(const QString& operador, const QString& valor);

}  // namespace arven
