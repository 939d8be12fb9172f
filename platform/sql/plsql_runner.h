#pragma once
// Runs a parsed block against a session: one run holds its own variables
// and cursors, so a parsed block can run many times and nested.
#include "platform/data/params.h"
#include "platform/sql/plsql_ast.h"
#include "platform/sql/session.h"

namespace arven::sql::plsql {

// Returns the rows changed by the last INSERT, UPDATE, DELETE or MERGE.
qint64 runProgram(const Program& program, Session& session, const data::Params& binds);

}  // namespace arven::sql::plsql
