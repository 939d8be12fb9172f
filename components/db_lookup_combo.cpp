/*
 * Fills the combo from the list source's rows, keeping each row's key in keys_ at the same index
 * as its shown entry, and maps the chosen entry to keyValue_. reload rebuilds both lists when the
 * list source reports a new row set or layout. locateKey selects the entry whose key equals
 * keyValue_ and moves the list's cursor to that row. filling_ marks the changes the code makes
 * itself.
 */
#include "components/db_lookup_combo.h"

#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "platform/data/value.h"
#include "platform/data/value_compare.h"
#include "platform/ui/application.h"

namespace arven {

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent, const QString& name) : QComboBox(parent)
{
    setObjectName(name);
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // An index outside keys_ has no key to take, so it is ignored.
        if (filling_ || index < 0 || index >= keys_.size()) return;
        keyValue_ = keys_.at(index);
        ui::invoke([this] {
            // The list's cursor moves first, so OnChange already sees the chosen row as the list's
            // current one.
            locateKey();
            binding_.write(keyValue_);
            if (OnChange) OnChange();
        });
    });
}

TDBLookupComboBox::~TDBLookupComboBox()
{
    if (source_ && subscription_) source_->unsubscribe(subscription_);
}

void TDBLookupComboBox::setListSource(data::DataSource* source, const QString& keyField, const QString& listField)
{
    if (source_ && subscription_) source_->unsubscribe(subscription_);
    source_ = source;
    keyField_ = keyField;
    listField_ = listField;
    subscription_ = 0;
    if (source_) {
        // Only a new row set changes the entries; moving the list's cursor does not.
        subscription_ = source_->subscribe([this](data::DataEvent e, const data::DataSetField*) {
            if (e == data::DataEvent::DataSetChanged || e == data::DataEvent::LayoutChanged) reload();
        });
    }
    reload();
}

void TDBLookupComboBox::setKeyValue(const QVariant& key)
{
    keyValue_ = key;
    locateKey();
}

void TDBLookupComboBox::reload()
{
    filling_ = true;
    clear();
    keys_.clear();
    data::ClientDataSet* ds = source_ ? source_->dataSet() : nullptr;
    if (ds && ds->active()) {
        data::DataSetField* key = ds->findField(keyField_);
        data::DataSetField* shown = ds->findField(listField_);
        if (key && shown) {
            const int keyIndex = key->index();
            const int shownIndex = shown->index();
            for (int row = 0; row < ds->recordCount(); ++row) {
                keys_.append(ds->valueAt(row, keyIndex));
                addItem(ds->displayTextAt(row, shownIndex));
            }
        }
    }
    filling_ = false;
    // After a reload the kept key is looked up again; a key that is not in the new rows leaves no
    // entry chosen.
    locateKey();
}

void TDBLookupComboBox::locateKey()
{
    int found = -1;
    if (!data::isNull(keyValue_)) {
        for (int i = 0; i < keys_.size(); ++i) {
            if (data::sameValue(keys_.at(i), keyValue_)) {
                found = i;
                break;
            }
        }
    }
    filling_ = true;
    setCurrentIndex(found);
    filling_ = false;
    data::ClientDataSet* ds = source_ ? source_->dataSet() : nullptr;
    // recNo counts from 1, so entry 0 is record 1 and entry 2 is record 3. The cursor moves only
    // when it is on another row, and a key that is not found leaves it where it is.
    if (found >= 0 && ds && ds->active() && ds->recNo() != found + 1) ds->setRecNo(found + 1);
}

}  // namespace arven
