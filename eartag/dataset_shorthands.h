#pragma once
// Shorthands the detail window's rules share: a dataset's field by its
// name, whether a dataset has a row open for editing or insertion (and
// posting it), a value as a number with null as 0, and a flag field set
// only when it holds 1.
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/value.h"

namespace arven::eartag {

inline data::DataSetField& F(data::ClientDataSet& ds, const char* name)
{
    return ds.fieldByName(QString::fromLatin1(name));
}

inline bool editing(const data::ClientDataSet& ds)
{
    return ds.state() == data::DataSetState::Edit || ds.state() == data::DataSetState::Insert;
}

// Posts the row being edited or inserted, if any.
inline void postPending(data::ClientDataSet& ds)
{
    if (editing(ds)) ds.post();
}

inline double numberOrZero(const QVariant& v)
{
    return data::isNull(v) ? 0.0 : data::valueToFloat(v);
}

inline bool isOne(const data::Field& f)
{
    return !f.isNull() && f.asFloat() == 1;
}

}  // namespace arven::eartag
