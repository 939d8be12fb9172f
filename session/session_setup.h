#pragma once
// What a suite session does right after it connects: the suite's role (SET
// ROLE with the role password), the language settings, and the working
// company of the connection's "DEFAULT COMPANY" parameter (0 when it is not
// a number). The connection module runs it on its connection; a tool or a
// station with a connection of its own runs it too.
#include "platform/data/connection.h"

#include <QString>

namespace arven {

void setUpSession(data::Connection& c, const QString& rolePassword);

}  // namespace arven
