#pragma once
// Shorthands the detail window's rules share: a dataset's field by its
// name, and whether a dataset has a row open for editing or insertion.
#include "platform/data/client_dataset.h"

namespace arven::eartag {

inline data::DataSetField& F(data::ClientDataSet& ds, const char* name)
{
    return ds.fieldByName(QString::fromLatin1(name));
}

inline bool editing(const data::ClientDataSet& ds)
{
    return ds.state() == data::DataSetState::Edit || ds.state() == data::DataSetState::Insert;
}

}  // namespace arven::eartag
