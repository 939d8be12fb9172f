#pragma once
// One INSERT with every value bound: how fixtures and benchmarks put
// hand-written rows into a suite database.
#include "platform/data/connection.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace arven::server {

void insertRow(data::Connection& c, const QString& table, data::NamedValues values);

}  // namespace arven::server
