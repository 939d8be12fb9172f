#pragma once
// One row of a client dataset's cache, with its pending change.
#include "platform/data/client_dataset.h"

#include <QVariant>
#include <memory>
#include <vector>

namespace arven::data {

struct CachedRow {
    std::vector<QVariant> values;                       // as the row is now
    std::unique_ptr<std::vector<QVariant>> original;    // as fetched, while a change is pending
    UpdateStatus status = UpdateStatus::Unmodified;
    quint64 id = 0;
    quint64 changeSeq = 0;                              // 0: no pending change
    int viewPos = -1;                                   // position among the rows shown; -1 hidden

    // The values as the server has them (the key to find the row by).
    const std::vector<QVariant>& serverValues() const { return original ? *original : values; }
};

}  // namespace arven::data
