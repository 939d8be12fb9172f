#pragma once
// A data source (`ds_...`): what bound views (grids, edits) attach to. It
// forwards the dataset's notifications to its subscribers, and knows whether
// the dataset's controls are disabled (then views wait for the single
// DataSetChanged sent when they are enabled again).
#include <QString>
#include <QVariant>
#include <functional>
#include <map>

namespace arven::data {

class ClientDataSet;
class DataSetField;

enum class DataEvent {
    DataSetChanged,   // rows added, removed, re-read, filtered or sorted: redraw everything
    RecordChanged,    // the current record's values changed (field set, posted, cancelled)
    DataSetScrolled,  // the current record moved
    StateChanged,     // Browse / Edit / Insert / Inactive changed
    LayoutChanged,    // opened or closed: the field list may differ
};

class DataSource {
public:
    // field: the field whose value changed (RecordChanged after a field
    // assignment), null otherwise.
    using Listener = std::function<void(DataEvent, const DataSetField* field)>;

    explicit DataSource(ClientDataSet* dataSet = nullptr, QString name = {});
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    const QString& name() const { return name_; }
    ClientDataSet* dataSet() const { return dataSet_; }
    // Detaches from the old dataset; subscribers get LayoutChanged.
    void setDataSet(ClientDataSet* ds);

    // A view changing a value starts editing by itself when set.
    bool autoEdit() const { return autoEdit_; }
    void setAutoEdit(bool a) { autoEdit_ = a; }
    // A disabled data source passes no notification on.
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);

    // The dataset's DisableControls is in force.
    bool controlsDisabled() const;

    // Returns a handle for unsubscribe().
    int subscribe(Listener listener);
    void unsubscribe(int handle);

    // Sets a field of the current record the way a bound edit does: starts
    // editing when autoEdit is set and the dataset browses.
    void setFieldValue(DataSetField& field, const QVariant& value);

private:
    friend class ClientDataSet;
    void notify(DataEvent e, const DataSetField* field);
    void datasetDestroyed() { dataSet_ = nullptr; }

    ClientDataSet* dataSet_ = nullptr;
    QString name_;
    bool autoEdit_ = true;
    bool enabled_ = true;
    int nextHandle_ = 1;
    std::map<int, Listener> listeners_;
};

}  // namespace arven::data
