/*
 * Connects views to one ClientDataSet at a time: the source attaches itself to the dataset and
 * fans the dataset's events out to listeners keyed by integer handles. Disabling it mutes notify,
 * and re-enabling sends LayoutChanged so views redraw from the dataset's current state.
 */
#include "platform/data/data_source.h"

#include "platform/data/client_dataset.h"

namespace arven::data {

DataSource::DataSource(ClientDataSet* dataSet, QString name) : name_(std::move(name))
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    if (dataSet_) dataSet_->detach(this);
}

void DataSource::setDataSet(ClientDataSet* ds)
{
    if (ds == dataSet_) return;
    if (dataSet_) dataSet_->detach(this);
    dataSet_ = ds;
    if (dataSet_) dataSet_->attach(this);
    // Switching datasets, including to none, tells listeners the whole layout changed.
    notify(DataEvent::LayoutChanged, nullptr);
}

void DataSource::setEnabled(bool e)
{
    if (e == enabled_) return;
    enabled_ = e;
    if (enabled_) notify(DataEvent::LayoutChanged, nullptr);
}

bool DataSource::controlsDisabled() const { return dataSet_ && dataSet_->controlsDisabled(); }

int DataSource::subscribe(Listener listener)
{
    const int h = nextHandle_++;
    listeners_.emplace(h, std::move(listener));
    return h;
}

void DataSource::unsubscribe(int handle) { listeners_.erase(handle); }

void DataSource::setFieldValue(DataSetField& field, const QVariant& value)
{
    ClientDataSet& ds = field.dataSet();
    // With autoEdit on, assigning a field while browsing first puts the dataset in Edit, so its
    // edit events fire before the value is set.
    if (autoEdit_ && ds.state() == DataSetState::Browse) ds.edit();
    field.setValue(value);
}

void DataSource::notify(DataEvent e, const DataSetField* field)
{
    if (!enabled_) return;
    // A listener may unsubscribe (or subscribe) while being told.
    std::vector<int> handles;
    handles.reserve(listeners_.size());
    for (const auto& [h, l] : listeners_) handles.push_back(h);
    for (int h : handles) {
        auto it = listeners_.find(h);
        if (it != listeners_.end()) {
            Listener l = it->second;
            l(e, field);
        }
    }
}

}  // namespace arven::data
