#pragma once
// A hash index of a client dataset's rows on a set of fields, so that
// locating by key costs one probe instead of a scan. Built on first use and
// kept up to date as rows are posted, inserted, deleted and reverted.
#include <QVariant>
#include <unordered_map>
#include <vector>

namespace arven::data {

struct CachedRow;

class LocateIndex {
public:
    explicit LocateIndex(std::vector<int> fields) : fields_(std::move(fields)) {}

    const std::vector<int>& fields() const { return fields_; }
    void add(CachedRow* row);
    // `values` are the row's values under which it was added.
    void remove(CachedRow* row, const std::vector<QVariant>& values);
    // Rows whose fields equal `keyValues` (already converted to the fields'
    // types); null when none.
    const std::vector<CachedRow*>* find(const std::vector<QVariant>& keyValues) const;
    bool covers(const std::vector<QVariant>& before, const std::vector<QVariant>& after) const;

private:
    struct Key {
        std::vector<QVariant> parts;
        bool operator==(const Key& o) const;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    Key keyOf(const std::vector<QVariant>& rowValues) const;

    std::vector<int> fields_;
    std::unordered_map<Key, std::vector<CachedRow*>, KeyHash> map_;
};

}  // namespace arven::data
