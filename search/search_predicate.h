#pragma once
// The conditions the search dialogs write for an operator item and a typed
// value. The typed value only ever enters as a quoted text literal with its
// single quotes doubled, so no text changes the shape of the statement or
// filter it goes into; % and _ keep their pattern meaning.
#include <QString>
#include <QStringList>

namespace arven {

// The operator list of the search dialogs, in the order of the drop-down.
QStringList searchOperators();

// 'text' with every single quote doubled.
QString quotedLiteral(const QString& text);

// "name" with every double quote doubled: a column name as an identifier.
QString quotedIdentifier(const QString& name);

// The predicate for an operator item and a value, always ending with a
// blank: "Contendo" LIKE '%v%', "Iniciado" LIKE 'v%', "Finalizado"
// LIKE '%v', any comparison item "op 'v'". v is the value trimmed.
QString Predicado(const QString& operador, const QString& valor);

}  // namespace arven
