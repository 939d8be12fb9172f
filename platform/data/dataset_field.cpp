/*
 * Implements a field as a thin view with no value of its own: each getter asks the owning dataset
 * for column index_ of its current record, and setValue hands the whole assignment (conversion,
 * validation, storing, onChange) to the owner's assignField, so a field always reflects whichever
 * record is current.
 */
#include "platform/data/dataset_field.h"

#include "platform/data/client_dataset.h"
#include "platform/data/value.h"

namespace arven::data {

DataSetField::DataSetField(ClientDataSet* owner, int index, FieldDescription description)
    : owner_(owner), index_(index), desc_(std::move(description)) {}

QVariant DataSetField::value() const { return owner_->currentValue(index_); }
QVariant DataSetField::oldValue() const { return owner_->currentOldValue(index_); }
void DataSetField::setValue(const QVariant& v) { owner_->assignField(*this, v); }

bool DataSetField::isNull() const { return data::isNull(owner_->currentValue(index_)); }
QString DataSetField::asString() const { return valueToString(owner_->currentValue(index_)); }
qint64 DataSetField::asInteger() const { return valueToInteger(owner_->currentValue(index_)); }
double DataSetField::asFloat() const { return valueToFloat(owner_->currentValue(index_)); }
QDateTime DataSetField::asDateTime() const { return valueToDateTime(owner_->currentValue(index_)); }
bool DataSetField::asBoolean() const { return valueToBoolean(owner_->currentValue(index_)); }

QString DataSetField::displayText() const { return displayTextOf(owner_->currentValue(index_)); }

// onGetText takes precedence over the plain string conversion; displayText sends the current value
// through here too, so one handler covers both the current record and rows a view draws itself.
QString DataSetField::displayTextOf(const QVariant& v) const
{
    if (onGetText) return onGetText(*this, v);
    return valueToString(v);
}

}  // namespace arven::data
