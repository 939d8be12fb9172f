#pragma once
// Parses the text of an anonymous block into a Program. Raises
// EDatabaseError naming what it met and where for anything it does not
// know; nothing is skipped.
//
// In SQL statements inside the block, a name that matches a block variable
// in scope becomes a bind of that variable's value, unless it is qualified
// (T.X), qualifies something (X.Y) or is called (X(...)). Oracle would prefer
// a column of the same name; blocks name their variables apart (V_...).
#include "platform/sql/plsql_ast.h"

namespace arven::sql::plsql {

std::unique_ptr<Program> parseProgram(const QString& source);

}  // namespace arven::sql::plsql
