#pragma once
// The cached client dataset (`cds_...`): rows read through a provider, kept
// in memory, browsed and edited locally; changes stay pending until
// applyUpdates writes them through the provider by key.
//
// Event order (as the windows rely on it):
//   open      beforeOpen, afterOpen, afterScroll (when not empty)
//   close     beforeClose, afterClose
//   move      [leave edit], beforeScroll, afterScroll (also when the move
//             hits an end); leaving an edit posts it when a field was
//             assigned, cancels it otherwise
//   insert    [leave edit], beforeInsert, beforeScroll, onNewRecord,
//             afterInsert, afterScroll (append the same)
//   edit      beforeEdit, afterEdit
//   post      beforePost, required check, afterPost
//   cancel    beforeCancel, afterCancel
//   delete    beforeDelete, beforeScroll, afterDelete, afterScroll
//   locate    beforeScroll, [leave edit], afterScroll when found
// An EAbort (or any error) raised by a before-event stops the action and
// leaves the dataset as it was: a refused post stays in Edit with its new
// values. An error raised by the after-event of a post or a delete puts the
// dataset back as it was when the after-event began its work (the rows,
// their pending changes, the row being posted back in Edit or Insert with
// the values it was posted with, the cursor on it): the after-event writes
// the change to the server in the action's transaction, and a failure there
// leaves the server as it was, so the cache must say the same.
// A post that does not complete, whichever step raised, fires
// afterPostFailed once the dataset is back as it was.
#include "platform/data/dataset_field.h"
#include "platform/data/provider.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace arven::data {

class DataSource;
enum class DataEvent;
class FilterExpression;
class LocateIndex;

enum class DataSetState { Inactive, Browse, Edit, Insert };

// Reconcile actions, in the order the update-error dialog knows them.
enum class ReconcileAction {
    Skip,     // leave the change pending, go on with the next error
    Abort,    // leave this and every later error's change pending, stop
    Merge,    // take the server's values for the fields the change did not touch, send it again
    Correct,  // send it again with the new values the handler set
    Cancel,   // drop the change: the row shows its values as fetched
    Refresh,  // drop the change and read the row again from the server
};

enum LocateOption : unsigned {
    loCaseInsensitive = 1u << 0,
    loPartialKey = 1u << 1,
};
using LocateOptions = unsigned;

enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

struct CachedRow;

// The dataset as it was at one moment, for putting it back after an action
// that failed half way (checkpoint / restore). Holds copies: the dataset may
// change freely meanwhile, and even be read again.
class DataSetCheckpoint {
public:
    DataSetCheckpoint();
    ~DataSetCheckpoint();
    DataSetCheckpoint(DataSetCheckpoint&&) noexcept;
    DataSetCheckpoint& operator=(DataSetCheckpoint&&) noexcept;

private:
    friend class ClientDataSet;
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

// One change the server refused, as the reconcile-error event sees it.
// Values are by field index; "assigned" tells whether a value exists
// (unchanged fields of a modify have no new value; only fields whose server
// value differs from the old one have a current value).
class ReconcileError {
public:
    const QString& message() const { return message_; }
    const QString& context() const { return context_; }
    UpdateKind updateKind() const { return kind_; }

    int fieldCount() const { return static_cast<int>(newValues_.size()); }
    bool hasNewValue(int i) const { return newAssigned_.at(i); }
    const QVariant& newValue(int i) const { return newValues_.at(i); }
    bool hasOldValue(int i) const { return kind_ != UpdateKind::Insert && i < static_cast<int>(oldValues_.size()); }
    const QVariant& oldValue(int i) const { return oldValues_.at(i); }
    bool hasCurValue(int i) const { return curAssigned_.at(i); }
    const QVariant& curValue(int i) const { return curValues_.at(i); }
    // There is a conflict when at least one field has a current value.
    bool hasConflict() const;
    // For Correct: the value sent when the change is tried again.
    void setNewValue(int i, const QVariant& v);

private:
    friend class ClientDataSet;
    QString message_;
    QString context_;
    UpdateKind kind_ = UpdateKind::Modify;
    std::vector<QVariant> newValues_, oldValues_, curValues_;
    std::vector<bool> newAssigned_, curAssigned_;
    quint64 rowId_ = 0;
};

class ClientDataSet {
public:
    using Event = std::function<void(ClientDataSet&)>;
    using ReconcileEvent =
        std::function<void(ClientDataSet&, ReconcileError&, UpdateKind, ReconcileAction& action)>;

    explicit ClientDataSet(QString name = {});
    ~ClientDataSet();
    ClientDataSet(const ClientDataSet&) = delete;
    ClientDataSet& operator=(const ClientDataSet&) = delete;

    const QString& name() const { return name_; }
    Provider* provider() const { return provider_; }
    void setProvider(Provider* p) { provider_ = p; }
    // When set, the provider opens its query with this statement instead.
    const QString& commandText() const { return commandText_; }
    void setCommandText(const QString& t) { commandText_ = t; }

    // --- open and close ---
    void open();
    void close();
    bool active() const { return state_ != DataSetState::Inactive; }
    void setActive(bool a) { a ? open() : close(); }
    DataSetState state() const { return state_; }

    // --- fields ---
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    DataSetField& field(int i) { return *fields_.at(i); }
    const DataSetField& field(int i) const { return *fields_.at(i); }
    DataSetField* findField(const QString& name);  // any case
    DataSetField& fieldByName(const QString& name);  // EDatabaseError "Field 'X' not found"
    // "A;B" -> the fields (EDatabaseError for an unknown name).
    std::vector<DataSetField*> fieldList(const QString& names);

    // --- navigation (positions count the rows shown: filtered and sorted) ---
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    int recNo() const;               // 1-based; 0 when empty or closed
    void setRecNo(int recNo);        // moves as moveBy does
    int recordCount() const;         // rows shown (a row being inserted counts)
    bool isEmpty() const { return recordCount() == 0; }

    // Values of a shown row without moving (0-based row), for views.
    QVariant valueAt(int row, int field) const;
    QString displayTextAt(int row, int field) const;

    // --- editing ---
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    // The dataset as it is now, and back to it: rows, pending changes, the
    // edit or insert in progress and the cursor. restore returns false (and
    // changes nothing) when the dataset is closed or its fields differ from
    // the checkpoint's. Views are told of the change.
    DataSetCheckpoint checkpoint() const;
    bool restore(const DataSetCheckpoint& point);
    // A field was assigned since the edit or insert began.
    bool modified() const { return modified_; }
    UpdateStatus updateStatus() const;

    // --- search ---
    // keyFields "A;B"; keyValues one value, or a QVariantList with one per field.
    bool locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options = 0);
    // The resultFields ("X" or "X;Y" -> QVariantList) of the first row
    // matching; null when none. Does not move the cursor.
    QVariant lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    // --- pending changes ---
    int changeCount() const;
    // Sends the pending changes inside one transaction (when the connection
    // is not already in one). maxErrors: -1 any number; n stops when more
    // than n changes fail, rolls back and writes nothing. Refused changes
    // go to onReconcileError afterwards (without a handler, the first one's
    // message is raised and the changes stay pending). Returns the number of
    // refused changes.
    int applyUpdates(int maxErrors);
    void cancelUpdates();
    // Undoes the pending change of the current row.
    void revertRecord();
    // Reads every row again and returns to the current key; raises when
    // changes are pending.
    void refresh();
    // Reads the current row again from the server.
    void refreshRecord();

    // --- local filter ---
    // Expressions such as  NOME LIKE '%SILVA%' AND (IDADE >= 2 OR SEXO = 'M').
    // Errors in the text are raised when the filter is switched on.
    const QString& filter() const { return filterText_; }
    void setFilter(const QString& text);
    bool filtered() const { return filtered_; }
    void setFiltered(bool f);
    bool filterCaseInsensitive() const { return filterCaseInsensitive_; }
    void setFilterCaseInsensitive(bool ci);

    // --- sorting ("A;B"; empty: the server's order) ---
    const QString& indexFieldNames() const { return indexFieldNames_; }
    void setIndexFieldNames(const QString& names);

    // --- packets ---
    // -1: every row at open; n > 0: n rows at a time, more as navigation
    // reaches the end of the rows fetched (or getNextPacket asks).
    int packetRecords() const { return packetRecords_; }
    void setPacketRecords(int n) { packetRecords_ = n == 0 ? -1 : n; }
    int getNextPacket();             // rows fetched by this call
    bool allFetched() const { return !fetching_; }

    // --- bound views ---
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }

    // --- events ---
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, onNewRecord;
    Event beforeEdit, afterEdit;
    Event beforePost, afterPost;
    Event afterPostFailed;  // a post did not complete (see the event order above)
    Event beforeCancel, afterCancel;
    Event beforeDelete, afterDelete;
    Event beforeScroll, afterScroll;
    ReconcileEvent onReconcileError;

private:
    friend class DataSetField;
    friend class DataSource;

    // field access for DataSetField
    const QVariant& currentValue(int i) const;
    QVariant currentOldValue(int i) const;
    void assignField(DataSetField& f, const QVariant& v);

    void checkActive() const;
    void checkBrowseMode();
    void leaveEdit();
    void setState(DataSetState s);
    void notify(DataEvent e, const DataSetField* field = nullptr);
    void attach(DataSource* ds);
    void detach(DataSource* ds);

    bool fetchMore(int count);  // false when nothing more came
    void fetchAll();
    void rebuildView();
    bool rowVisible(const CachedRow& r) const;
    void sortView();
    int viewIndexOf(const CachedRow* r) const;
    void moveTo(int index);
    void doScrollTo(int index);
    CachedRow* currentRow() const;
    void insertRow(bool appending);
    void postSteps();
    void dropChange(CachedRow& r);
    void removeRow(CachedRow* r);
    void mergeApplied(CachedRow& r);
    bool findRow(const std::vector<DataSetField*>& fields, const std::vector<QVariant>& values,
                 LocateOptions options, int& viewIndex);
    std::vector<QVariant> keyValuesOf(const CachedRow& r) const;
    void applyOne(CachedRow& r);
    void fillReconcile(ReconcileError& e, CachedRow& r, UpdateKind kind, const QString& message);
    void resolve(ReconcileError& e, ReconcileAction action);
    void invalidateIndexes();
    std::unique_ptr<FilterExpression> compileFilter();
    void indexRowChanged(CachedRow& r, const std::vector<QVariant>& before);

    QString name_;
    Provider* provider_ = nullptr;
    QString commandText_;
    DataSetState state_ = DataSetState::Inactive;
    std::vector<std::unique_ptr<DataSetField>> fields_;
    std::vector<FieldDescription> descriptions_;

    std::vector<std::unique_ptr<CachedRow>> rows_;  // fetched and inserted rows, server order
    std::vector<CachedRow*> view_;                  // rows shown, in display order
    std::vector<CachedRow*> changes_;               // rows with a pending change, in order of change
    quint64 nextRowId_ = 1;
    quint64 nextChangeSeq_ = 1;
    int cur_ = -1;                            // index into view_
    bool eof_ = true;
    bool bof_ = true;

    std::vector<QVariant> editBuffer_;        // the row being edited or inserted
    std::unique_ptr<CachedRow> inserting_;          // the row being inserted: shown, not yet posted
    bool modified_ = false;

    QString filterText_;
    bool filtered_ = false;
    bool filterCaseInsensitive_ = false;
    std::unique_ptr<FilterExpression> filterExpr_;
    QString indexFieldNames_;
    std::vector<int> sortFields_;

    std::vector<std::unique_ptr<LocateIndex>> indexes_;

    int packetRecords_ = -1;
    bool fetching_ = false;

    int disableCount_ = 0;
    bool pendingNotify_ = false;
    DataSetState disableState_ = DataSetState::Inactive;
    std::vector<DataSource*> sources_;
};

}  // namespace arven::data
