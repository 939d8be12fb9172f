/*
 * Groups rows in buckets keyed by their normalized values on the indexed fields, and find
 * normalizes the caller's values the same way, so one probe answers a lookup. remove must get the
 * values the row was added under, because edited values may hash to another bucket. covers reports
 * whether an edit changed any indexed field and so needs that remove and a new add.
 */
#include "platform/data/locate_index.h"

#include "platform/data/cached_row.h"
#include "platform/data/value_compare.h"

#include <algorithm>

namespace arven::data {

bool LocateIndex::Key::operator==(const Key& o) const
{
    if (parts.size() != o.parts.size()) return false;
    for (size_t i = 0; i < parts.size(); ++i) {
        const QVariant& a = parts[i];
        const QVariant& b = o.parts[i];
        if (a.isValid() != b.isValid()) return false;
        // Valid parts must match in type as well as in value, and two invalid parts match each
        // other.
        if (a.isValid() && (a.typeId() != b.typeId() || a != b)) return false;
    }
    return true;
}

size_t LocateIndex::KeyHash::operator()(const Key& k) const
{
    size_t h = 0;
    for (const QVariant& v : k.parts) h = h * 31 + hashValue(v);
    return h;
}

LocateIndex::Key LocateIndex::keyOf(const std::vector<QVariant>& rowValues) const
{
    Key k;
    k.parts.reserve(fields_.size());
    for (int f : fields_) k.parts.push_back(normalizedValue(rowValues.at(f)));
    return k;
}

void LocateIndex::add(CachedRow* row) { map_[keyOf(row->values)].push_back(row); }

void LocateIndex::remove(CachedRow* row, const std::vector<QVariant>& values)
{
    auto it = map_.find(keyOf(values));
    if (it == map_.end()) return;
    auto& rows = it->second;
    rows.erase(std::remove(rows.begin(), rows.end(), row), rows.end());
    // Buckets left empty are dropped from the map.
    if (rows.empty()) map_.erase(it);
}

const std::vector<CachedRow*>* LocateIndex::find(const std::vector<QVariant>& keyValues) const
{
    Key k;
    k.parts.reserve(keyValues.size());
    for (const QVariant& v : keyValues) k.parts.push_back(normalizedValue(v));
    auto it = map_.find(k);
    return it == map_.end() ? nullptr : &it->second;
}

bool LocateIndex::covers(const std::vector<QVariant>& before, const std::vector<QVariant>& after) const
{
    for (int f : fields_)
        if (!sameValue(before.at(f), after.at(f))) return true;
    return false;
}

}  // namespace arven::data
