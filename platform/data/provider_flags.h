#pragma once
// Marking a query's fields for the provider, as the base windows do in a
// query's afterOpen event: the key field, and the joined or computed
// columns that must never be written.
#include "platform/data/query.h"

#include <QStringList>

namespace arven::data {

// Every field whose name is exactly (case-sensitive) one of `keys` gets
// {pfInUpdate, pfInWhere, pfInKey}; every other field loses pfInWhere and
// keeps its other flags.
void SetFlagKey(Query& dataSet, const QStringList& keys);

// Each named field (any case) gets exactly `flags` and is made not required;
// names without a field are passed over.
void SetFlagField(Query& dataSet, const QStringList& fields, ProviderFlags flags);

}  // namespace arven::data
