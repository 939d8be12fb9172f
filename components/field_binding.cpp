/*
 * Subscribes to the data source and calls the control's refresh on every data event of any kind.
 * Writes go through the source's setFieldValue, and only while no refresh is running.
 */
#include "components/field_binding.h"

#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"

namespace arven {

FieldBinding::~FieldBinding()
{
    if (source_) source_->unsubscribe(handle_);
}

void FieldBinding::setDataSource(data::DataSource* source)
{
    // The old subscription is dropped before the new one is made, so one binding never holds two
    // handles.
    if (source_) source_->unsubscribe(handle_);
    source_ = source;
    handle_ = 0;
    if (source_) handle_ = source_->subscribe([this](data::DataEvent, const data::DataSetField*) { refresh(); });
    refresh();
}

void FieldBinding::setDataField(const QString& field)
{
    dataField_ = field;
    refresh();
}

data::DataSetField* FieldBinding::field() const
{
    if (!source_ || !source_->dataSet() || !source_->dataSet()->active() || dataField_.isEmpty()) return nullptr;
    return source_->dataSet()->findField(dataField_);
}

QVariant FieldBinding::value() const
{
    const data::DataSetField* f = field();
    return f ? f->value() : QVariant();
}

void FieldBinding::write(const QVariant& value)
{
    // A write during refresh is the control echoing the field, not the operator, so it is dropped.
    if (refreshing_) return;
    if (data::DataSetField* f = field()) source_->setFieldValue(*f, value);
}

void FieldBinding::refresh()
{
    refreshing_ = true;
    refresh_();
    refreshing_ = false;
}

}  // namespace arven
