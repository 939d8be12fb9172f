#pragma once
// Comparing field values the way the cached list does: null equals only
// null and sorts first; numbers compare by value whatever their integer or
// floating type; dates by instant; texts by character, or ignoring case.
#include <QVariant>

namespace arven::data {

bool sameValue(const QVariant& a, const QVariant& b);
// <0, 0, >0. Texts compare by character unless caseInsensitive.
int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive = false);
// A form of v in which equal values are identical (numbers as double).
QVariant normalizedValue(const QVariant& v);
size_t hashValue(const QVariant& normalized);

}  // namespace arven::data
