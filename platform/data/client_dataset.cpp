/*
 * Keeps a provider's result set in memory: the fetched rows, a filtered and sorted view of them
 * that navigation and data sources see, and an edit buffer for the record being edited or
 * inserted. Rows arrive from the provider in packets on open, and later as navigation or a search
 * needs them. Post moves the buffer into the cache and queues the row in a change list;
 * applyUpdates sends that list back in one transaction and hands failures to the reconcile
 * handler. Checkpoints copy the whole cache so a failing after-post or after-delete handler can
 * put it back. Attached sources hear of changes through notify, which disableControls holds back.
 */
#include "platform/data/client_dataset.h"

#include "platform/data/cached_row.h"
#include "platform/data/data_source.h"
#include "platform/data/errors.h"
#include "platform/data/local_filter.h"
#include "platform/data/locate_index.h"
#include "platform/data/value.h"
#include "platform/data/value_compare.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace arven::data {

namespace {

// Returned by reference from currentValue when there is no current row, so it has to outlive every
// call.
const QVariant kNull;

// Field lists are separated by semicolons, with blanks and empty items dropped: "A; ;B" gives A
// and B.
QStringList splitNames(const QString& names)
{
    QStringList out;
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

// Spreads key values over n key fields. With several fields, or when a list is given, the list's
// items are used; otherwise the single value is. The result is resized to n, so n=2 with v=[1]
// gives [1, null], and extra values are dropped.
std::vector<QVariant> valueList(const QVariant& v, size_t n)
{
    std::vector<QVariant> out;
    if (n > 1 || v.typeId() == QMetaType::QVariantList) {
        const QVariantList l = v.toList();
        out.assign(l.begin(), l.end());
    } else {
        out.push_back(v);
    }
    out.resize(n);
    return out;
}

// Runs an event handler when one is set; an exception it raises (EAbort or
// another) propagates and stops the action that fired it.
template <typename F, typename... A>
void fire(const F& handler, A&... args)
{
    if (handler) handler(args...);
}

}  // namespace

// ---------------------------------------------------------------- errors ---

bool ReconcileError::hasConflict() const
{
    // True when fillReconcile found at least one field whose present server value differs from the
    // fetched one.
    return std::any_of(curAssigned_.begin(), curAssigned_.end(), [](bool b) { return b; });
}

void ReconcileError::setNewValue(int i, const QVariant& v)
{
    // at() throws std::out_of_range outside the field count. Marking the value assigned is what
    // makes a Correct action use it in resolve.
    newValues_.at(i) = v;
    newAssigned_.at(i) = true;
}

// ------------------------------------------------------------ lifecycle ---

ClientDataSet::ClientDataSet(QString name) : name_(std::move(name)) {}

// Sources are told first so they drop their pointer to this dataset. Errors from the provider's
// closeData are swallowed because a destructor must not throw.
ClientDataSet::~ClientDataSet()
{
    for (DataSource* ds : sources_) ds->datasetDestroyed();
    if (provider_ && active()) {
        try {
            provider_->closeData();
        } catch (...) {
        }
    }
}

void ClientDataSet::attach(DataSource* ds)
{
    // A source attached twice is kept only once.
    if (std::find(sources_.begin(), sources_.end(), ds) == sources_.end()) sources_.push_back(ds);
}

void ClientDataSet::detach(DataSource* ds)
{
    sources_.erase(std::remove(sources_.begin(), sources_.end(), ds), sources_.end());
}

void ClientDataSet::notify(DataEvent e, const DataSetField* field)
{
    // While controls are disabled, events are only recorded. The loop runs over a copy because a
    // source's handler may attach or detach sources.
    if (disableCount_ > 0) {
        pendingNotify_ = true;
        return;
    }
    for (DataSource* ds : std::vector<DataSource*>(sources_)) ds->notify(e, field);
}

void ClientDataSet::disableControls()
{
    // Disables nest, and only the outermost call saves the state that enableControls compares
    // against.
    if (disableCount_++ == 0) {
        disableState_ = state_;
        pendingNotify_ = false;
    }
}

void ClientDataSet::enableControls()
{
    // Only the call that balances the first disable sends anything. It sends LayoutChanged if the
    // dataset was opened or closed meanwhile, StateChanged if the state differs, and
    // DataSetChanged whenever it is open.
    if (disableCount_ == 0 || --disableCount_ > 0) return;
    const bool wasActive = disableState_ != DataSetState::Inactive;
    if (wasActive != active()) notify(DataEvent::LayoutChanged);
    if (disableState_ != state_) notify(DataEvent::StateChanged);
    if (active()) notify(DataEvent::DataSetChanged);
    pendingNotify_ = false;
}

void ClientDataSet::setState(DataSetState s)
{
    // Sources are notified only on a real change of state.
    if (s == state_) return;
    state_ = s;
    notify(DataEvent::StateChanged);
}

void ClientDataSet::checkActive() const
{
    if (!active())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(name_));
}

void ClientDataSet::open()
{
    if (active()) return;
    if (!provider_) throw EDatabaseError(QStringLiteral("%1: Missing data provider or data packet").arg(name_));
    fire(beforeOpen, *this);
    // The provider runs the command and returns the column descriptions. One field is built per
    // column, in column order, so a field's index is its column position.
    descriptions_ = provider_->openData(commandText_);
    fields_.clear();
    fields_.reserve(descriptions_.size());
    for (size_t i = 0; i < descriptions_.size(); ++i)
        fields_.push_back(std::make_unique<DataSetField>(this, static_cast<int>(i), descriptions_[i]));
    rows_.clear();
    changes_.clear();
    view_.clear();
    indexes_.clear();
    inserting_.reset();
    editBuffer_.clear();
    modified_ = false;
    // fetching_ means the provider may still have rows; fetchMore clears it at the first failed
    // fetchRow.
    fetching_ = true;
    try {
        // A negative packetRecords_ fetches everything now. Otherwise only the first packet is
        // fetched: with 50 over 120 rows, 50 rows load at open and the rest as navigation needs
        // them.
        if (packetRecords_ < 0) fetchAll();
        else fetchMore(packetRecords_);
        // Sort fields and the filter are resolved here because the fields exist only now. An
        // unknown index field name or a bad filter text throws and closes the dataset again.
        sortFields_.clear();
        for (DataSetField* f : fieldList(indexFieldNames_)) sortFields_.push_back(f->index());
        filterExpr_.reset();
        if (filtered_) filterExpr_ = compileFilter();
    } catch (...) {
        // On failure the dataset is left closed and the provider's cursor is released before the
        // error propagates.
        state_ = DataSetState::Inactive;
        fields_.clear();
        rows_.clear();
        provider_->closeData();
        throw;
    }
    rebuildView();
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    setState(DataSetState::Browse);
    notify(DataEvent::LayoutChanged);
    fire(afterOpen, *this);
    // afterScroll fires only when there is a row to be on.
    if (!isEmpty()) fire(afterScroll, *this);
}

void ClientDataSet::close()
{
    if (!active()) return;
    fire(beforeClose, *this);
    // The provider is closed before the cache is dropped. fields_ is cleared only after the
    // LayoutChanged notice, so sources can still read the fields while handling it.
    provider_->closeData();
    inserting_.reset();
    editBuffer_.clear();
    modified_ = false;
    view_.clear();
    changes_.clear();
    indexes_.clear();
    rows_.clear();
    filterExpr_.reset();
    cur_ = -1;
    bof_ = eof_ = true;
    fetching_ = false;
    setState(DataSetState::Inactive);
    notify(DataEvent::LayoutChanged);
    fields_.clear();
    fire(afterClose, *this);
}

// --------------------------------------------------------------- fields ---

DataSetField* ClientDataSet::findField(const QString& name)
{
    // The match is case-insensitive and the first one wins; the result is null when none matches.
    for (auto& f : fields_)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

DataSetField& ClientDataSet::fieldByName(const QString& name)
{
    if (DataSetField* f = findField(name)) return *f;
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(name_, name));
}

std::vector<DataSetField*> ClientDataSet::fieldList(const QString& names)
{
    std::vector<DataSetField*> out;
    // fieldByName throws on the first unknown name, so either all the fields are found or nothing
    // is returned.
    for (const QString& n : splitNames(names)) out.push_back(&fieldByName(n));
    return out;
}

CachedRow* ClientDataSet::currentRow() const
{
    // Null when cur_ is -1 or lies outside the view.
    return cur_ >= 0 && cur_ < static_cast<int>(view_.size()) ? view_[cur_] : nullptr;
}

const QVariant& ClientDataSet::currentValue(int i) const
{
    // During edit or insert, the current record reads from the edit buffer, not from the cached
    // row.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return editBuffer_.at(i);
    const CachedRow* r = currentRow();
    return r ? r->values.at(i) : kNull;
}

QVariant ClientDataSet::currentOldValue(int i) const
{
    // Null for the row being inserted and for an inserted row not yet sent. Otherwise it is the
    // fetched value, even after a posted change, through serverValues.
    if (state_ == DataSetState::Insert) return {};
    const CachedRow* r = currentRow();
    if (!r || r->status == UpdateStatus::Inserted) return {};
    return r->serverValues().at(i);
}

void ClientDataSet::assignField(DataSetField& f, const QVariant& v)
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(name_));
    if (f.readOnly())
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(f.fieldName()));
    // The order matters: conversion may throw, onValidate may throw and reject the value before
    // the buffer changes, and only then come the store, the modified flag, onChange and the
    // notice.
    const QVariant converted = convertValue(v, f.dataType());
    if (f.onValidate) f.onValidate(f, converted);
    editBuffer_.at(f.index()) = converted;
    modified_ = true;
    if (f.onChange) f.onChange(f);
    notify(DataEvent::RecordChanged, &f);
}

QVariant ClientDataSet::valueAt(int row, int field) const
{
    if (row < 0 || row >= static_cast<int>(view_.size())) return {};
    // The row being edited shows its unposted values.
    if (row == cur_ && (state_ == DataSetState::Edit || state_ == DataSetState::Insert))
        return editBuffer_.at(field);
    return view_[row]->values.at(field);
}

QString ClientDataSet::displayTextAt(int row, int field) const
{
    return fields_.at(field)->displayTextOf(valueAt(row, field));
}

// ----------------------------------------------------------- the view ---

bool ClientDataSet::rowVisible(const CachedRow& r) const
{
    // A row whose delete is pending never shows; otherwise the filter decides.
    if (r.status == UpdateStatus::Deleted) return false;
    return !filterExpr_ || filterExpr_->matches(r.values);
}

void ClientDataSet::sortView()
{
    if (sortFields_.empty()) return;
    // stable_sort keeps the fetch order among rows with equal keys. Fields are compared in the
    // order the index field names give them.
    std::stable_sort(view_.begin(), view_.end(), [this](const CachedRow* a, const CachedRow* b) {
        for (int f : sortFields_) {
            const int c = compareValues(a->values[f], b->values[f]);
            if (c != 0) return c < 0;
        }
        return false;
    });
}

void ClientDataSet::rebuildView()
{
    // The current row is remembered by pointer so it stays current after a re-sort or refilter. If
    // it is now hidden, the old position is clamped instead: cur_ 5 with 3 rows left gives 2.
    CachedRow* keep = currentRow();
    const int oldCur = cur_;
    for (auto& r : rows_) r->viewPos = -1;
    view_.clear();
    view_.reserve(rows_.size() + 1);
    for (auto& r : rows_)
        if (rowVisible(*r)) view_.push_back(r.get());
    sortView();
    if (inserting_) {
        // The row being inserted stays where it was started.
        const int at = std::clamp(oldCur, 0, static_cast<int>(view_.size()));
        view_.insert(view_.begin() + at, inserting_.get());
    }
    // viewPos is each row's back reference into view_, so every change to view_ has to renumber
    // from the changed position onward.
    for (size_t i = 0; i < view_.size(); ++i) view_[i]->viewPos = static_cast<int>(i);
    if (keep && keep->viewPos >= 0) cur_ = keep->viewPos;
    else cur_ = view_.empty() ? -1 : std::clamp(oldCur, 0, static_cast<int>(view_.size()) - 1);
    // bof_ and eof_ are forced only for an empty view; otherwise the callers set them.
    if (view_.empty()) bof_ = eof_ = true;
}

int ClientDataSet::viewIndexOf(const CachedRow* r) const { return r ? r->viewPos : -1; }

// Record numbers are 1-based; 0 means closed or no current row.
int ClientDataSet::recNo() const { return active() && cur_ >= 0 ? cur_ + 1 : 0; }

int ClientDataSet::recordCount() const { return active() ? static_cast<int>(view_.size()) : 0; }

// -------------------------------------------------------------- fetching ---

bool ClientDataSet::fetchMore(int count)
{
    // A negative count fetches to the end. Each row gets the next id, which checkpoints and
    // reconciliation use to find it again.
    if (!fetching_) return false;
    int got = 0;
    std::vector<QVariant> row;
    while (count < 0 || got < count) {
        if (!provider_->fetchRow(row)) {
            fetching_ = false;
            break;
        }
        auto r = std::make_unique<CachedRow>();
        r->values = std::move(row);
        // The vector is reset after the move so that fetchRow starts from an empty vector each
        // time.
        row = {};
        r->id = nextRowId_++;
        rows_.push_back(std::move(r));
        ++got;
    }
    // active() is false while open is fetching, and open builds the view itself afterwards.
    if (got > 0 && active()) {
        indexes_.clear();  // rebuilt on the next locate, with the new rows
        // With a filter or sort, the whole view is rebuilt; otherwise the new rows are appended to
        // the end of the view.
        if (filterExpr_ || !sortFields_.empty()) {
            rebuildView();
        } else {
            for (size_t i = rows_.size() - got; i < rows_.size(); ++i) {
                rows_[i]->viewPos = static_cast<int>(view_.size());
                view_.push_back(rows_[i].get());
            }
        }
        notify(DataEvent::DataSetChanged);
    }
    return got > 0;
}

void ClientDataSet::fetchAll()
{
    if (fetching_) fetchMore(-1);
}

// Returns how many rows were added. eof_ is cleared when the new rows leave rows after the current
// one, so next can move again.
int ClientDataSet::getNextPacket()
{
    checkActive();
    const size_t before = rows_.size();
    fetchMore(packetRecords_ < 0 ? -1 : packetRecords_);
    if (eof_ && rows_.size() > before && cur_ >= 0 && cur_ + 1 < static_cast<int>(view_.size())) eof_ = false;
    return static_cast<int>(rows_.size() - before);
}

// ------------------------------------------------------------ navigation ---

void ClientDataSet::checkBrowseMode()
{
    // A pending edit is posted if modified and cancelled otherwise, before any move.
    checkActive();
    leaveEdit();
}

void ClientDataSet::leaveEdit()
{
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        if (modified_) post();
        else cancel();
    }
}

void ClientDataSet::moveTo(int index)
{
    // Only sets the position and notifies; the callers set bof_ and eof_ and fire the scroll
    // events.
    cur_ = index;
    notify(DataEvent::DataSetScrolled);
}

int ClientDataSet::moveBy(int distance)
{
    checkBrowseMode();
    fire(beforeScroll, *this);
    int moved = 0;
    // Forward moves fetch packets until the target row exists or the provider runs out, stop at
    // the last row, and set eof_ when they fall short. Example: cur_ 8 of 10 fetched rows,
    // moveBy(5) moves 1 and sets eof_.
    if (distance > 0 && !eof_) {
        while (cur_ + distance >= static_cast<int>(view_.size()) && fetching_) fetchMore(packetRecords_);
        const int target = std::min(cur_ + distance, static_cast<int>(view_.size()) - 1);
        moved = target - cur_;
        eof_ = moved < distance;
        bof_ = false;
        if (moved) moveTo(target);
    } else if (distance < 0 && !bof_) {
        // Backward moves stop at row 0 and set bof_ when they fall short.
        const int target = std::max(cur_ + distance, 0);
        moved = target - cur_;
        bof_ = moved > distance;
        eof_ = false;
        if (moved) moveTo(target);
    }
    // Both scroll events fire even when nothing moved.
    fire(afterScroll, *this);
    return moved;
}

void ClientDataSet::first()
{
    checkBrowseMode();
    fire(beforeScroll, *this);
    bof_ = true;
    eof_ = view_.empty();
    moveTo(view_.empty() ? -1 : 0);
    fire(afterScroll, *this);
}

void ClientDataSet::last()
{
    checkBrowseMode();
    fire(beforeScroll, *this);
    // Everything is fetched first so the last row is the real last one; an empty view gives cur_
    // -1.
    fetchAll();
    eof_ = true;
    bof_ = view_.empty();
    moveTo(static_cast<int>(view_.size()) - 1);
    fire(afterScroll, *this);
}

void ClientDataSet::next() { moveBy(1); }
void ClientDataSet::prior() { moveBy(-1); }

void ClientDataSet::setRecNo(int recNo)
{
    checkBrowseMode();
    while (recNo > static_cast<int>(view_.size()) && fetching_) fetchMore(packetRecords_);
    // Numbers out of range, and the current record's number, are ignored without any scroll
    // events.
    if (recNo < 1 || recNo > static_cast<int>(view_.size()) || recNo == cur_ + 1) return;
    fire(beforeScroll, *this);
    bof_ = eof_ = false;
    moveTo(recNo - 1);
    fire(afterScroll, *this);
}

// --------------------------------------------------------------- editing ---

void ClientDataSet::edit()
{
    checkActive();
    // Already editing: nothing happens. An empty dataset turns edit into insert.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
    if (view_.empty()) {
        insert();
        return;
    }
    fire(beforeEdit, *this);
    // The buffer starts as a copy of the row; the cached row itself changes only on post.
    editBuffer_ = currentRow()->values;
    modified_ = false;
    setState(DataSetState::Edit);
    fire(afterEdit, *this);
}

void ClientDataSet::insert() { insertRow(false); }
void ClientDataSet::append() { insertRow(true); }

// Until post, the new row lives only in inserting_ and view_. Insert places it at the current
// position, so cur_ 3 pushes the old row 3 to 4. Append first fetches everything, then places it
// at the end.
void ClientDataSet::insertRow(bool appending)
{
    checkBrowseMode();
    fire(beforeInsert, *this);
    fire(beforeScroll, *this);
    if (appending) fetchAll();
    auto row = std::make_unique<CachedRow>();
    row->values.assign(fields_.size(), QVariant());
    row->id = nextRowId_++;
    const int at = appending || view_.empty() ? static_cast<int>(view_.size()) : std::max(cur_, 0);
    view_.insert(view_.begin() + at, row.get());
    for (size_t i = at; i < view_.size(); ++i) view_[i]->viewPos = static_cast<int>(i);
    inserting_ = std::move(row);
    editBuffer_ = inserting_->values;
    cur_ = at;
    bof_ = eof_ = false;
    setState(DataSetState::Insert);
    try {
        fire(onNewRecord, *this);
    } catch (...) {
        // A failing new-record handler leaves no half-made row behind.
        modified_ = false;
        cancel();
        throw;
    }
    // modified_ is reset after onNewRecord so defaults the handler sets do not force a post.
    // leaveEdit still cancels an untouched new row.
    modified_ = false;
    notify(DataEvent::DataSetChanged);
    fire(afterInsert, *this);
    fire(afterScroll, *this);
}

void ClientDataSet::post()
{
    checkActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    try {
        postSteps();
    } catch (...) {
        // The handler only releases what the post held; the post's own error
        // is the one to raise.
        try {
            fire(afterPostFailed, *this);
        } catch (...) {
        }
        throw;
    }
}

void ClientDataSet::postSteps()
{
    fire(beforePost, *this);
    // Required fields are checked after beforePost, which may fill them in.
    for (const auto& f : fields_)
        if (f->required() && isNull(editBuffer_.at(f->index())))
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->fieldName()));
    // What the after-event's failure puts back: the row still being posted,
    // with the values the before-event completed.
    DataSetCheckpoint before;
    // A checkpoint is taken only when an afterPost handler exists, since only its failure restores
    // one.
    if (afterPost) before = checkpoint();
    CachedRow* r = nullptr;
    // The first change to a fetched row keeps its fetched values in original and marks it
    // Modified. Later edits of a still pending row, including one inserted earlier, keep its
    // status, original and place in changes_.
    if (state_ == DataSetState::Edit) {
        r = currentRow();
        std::vector<QVariant> before = r->values;
        if (r->status == UpdateStatus::Unmodified) {
            r->original = std::make_unique<std::vector<QVariant>>(r->values);
            r->status = UpdateStatus::Modified;
        }
        r->values = editBuffer_;
        if (r->changeSeq == 0) {
            r->changeSeq = nextChangeSeq_++;
            changes_.push_back(r);
        }
        // Locate indexes that the change touches re-file the row under its new values.
        indexRowChanged(*r, before);
    } else {
        r = inserting_.get();
        r->values = editBuffer_;
        r->status = UpdateStatus::Inserted;
        r->changeSeq = nextChangeSeq_++;
        // Keep the server order around the new row: it goes before the row
        // that follows it on screen.
        auto pos = rows_.end();
        // When the new row is last on screen, it goes to the end of rows_.
        if (r->viewPos + 1 < static_cast<int>(view_.size())) {
            const CachedRow* after = view_[r->viewPos + 1];
            pos = std::find_if(rows_.begin(), rows_.end(), [after](const auto& p) { return p.get() == after; });
        }
        rows_.insert(pos, std::move(inserting_));
        changes_.push_back(r);
        // Existing indexes take the new row in; none of them is rebuilt.
        for (auto& ix : indexes_) ix->add(r);
    }
    editBuffer_.clear();
    modified_ = false;
    // The state is set directly; it is announced just below, together with DataSetChanged.
    state_ = DataSetState::Browse;
    // The view is rebuilt only when a filter or sort could move or hide the posted row.
    if (filterExpr_ || !sortFields_.empty()) rebuildView();
    notify(DataEvent::StateChanged);
    notify(DataEvent::DataSetChanged);
    try {
        fire(afterPost, *this);
    } catch (...) {
        restore(before);
        throw;
    }
}

// Cancelling an insert takes the unposted row out of the view. The row that followed it becomes
// current, or the last row when it was at the end.
void ClientDataSet::cancel()
{
    checkActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    fire(beforeCancel, *this);
    if (state_ == DataSetState::Insert) {
        const int at = inserting_->viewPos;
        view_.erase(view_.begin() + at);
        for (size_t i = at; i < view_.size(); ++i) view_[i]->viewPos = static_cast<int>(i);
        inserting_.reset();
        cur_ = view_.empty() ? -1 : std::min(at, static_cast<int>(view_.size()) - 1);
        if (view_.empty()) bof_ = eof_ = true;
    }
    editBuffer_.clear();
    modified_ = false;
    state_ = DataSetState::Browse;
    notify(DataEvent::StateChanged);
    notify(DataEvent::DataSetChanged);
    fire(afterCancel, *this);
}

void ClientDataSet::deleteRecord()
{
    checkActive();
    // Deleting the row being inserted just cancels it.
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (view_.empty())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(name_));
    fire(beforeDelete, *this);
    fire(beforeScroll, *this);
    DataSetCheckpoint before;
    if (afterDelete) before = checkpoint();
    editBuffer_.clear();
    modified_ = false;
    state_ = DataSetState::Browse;
    CachedRow* r = currentRow();
    for (auto& ix : indexes_) ix->remove(r, r->values);
    if (r->status == UpdateStatus::Inserted) {
        // Never sent: it simply goes.
        changes_.erase(std::remove(changes_.begin(), changes_.end(), r), changes_.end());
        removeRow(r);
    } else {
        // A fetched row is marked Deleted and stays in rows_ with its change pending; rebuildView
        // hides it.
        r->status = UpdateStatus::Deleted;
        if (r->changeSeq == 0) {
            r->changeSeq = nextChangeSeq_++;
            changes_.push_back(r);
        }
        rebuildView();
    }
    // The row that followed the deleted one becomes current, or the last row.
    if (cur_ >= static_cast<int>(view_.size())) cur_ = static_cast<int>(view_.size()) - 1;
    bof_ = eof_ = view_.empty();
    notify(DataEvent::StateChanged);
    notify(DataEvent::DataSetChanged);
    try {
        fire(afterDelete, *this);
    } catch (...) {
        // The row is back in the list, its deletion not pending.
        restore(before);
        throw;
    }
    // afterScroll fires only once afterDelete has succeeded.
    fire(afterScroll, *this);
}

// Frees the row: it is erased from rows_, which owns it, and from the view and the indexes.
// Callers take it out of changes_ first, because the pointer kept there would dangle.
void ClientDataSet::removeRow(CachedRow* r)
{
    const int at = r->viewPos;
    for (auto& ix : indexes_) ix->remove(r, r->values);
    auto it = std::find_if(rows_.begin(), rows_.end(), [r](const auto& p) { return p.get() == r; });
    if (it != rows_.end()) rows_.erase(it);
    if (at >= 0) {
        view_.erase(view_.begin() + at);
        for (size_t i = at; i < view_.size(); ++i) view_[i]->viewPos = static_cast<int>(i);
        // The current index drops by one when a row before it, or the last row it was on, goes
        // away. Example: cur_ 5, removing the row at 2, gives 4.
        if (cur_ > at || cur_ >= static_cast<int>(view_.size())) --cur_;
        if (view_.empty()) {
            cur_ = -1;
            bof_ = eof_ = true;
        }
    }
}

// ------------------------------------------------------------ checkpoint ---

struct DataSetCheckpoint::Saved {
    // A deep copy of the cache. Rows are kept by value, while changes and the current row are kept
    // by id, because pointers do not survive a restore.
    size_t fieldCount = 0;
    std::vector<std::unique_ptr<CachedRow>> rows;
    std::vector<quint64> changes;  // row ids, in order of change
    std::unique_ptr<CachedRow> inserting;
    quint64 currentId = 0;
    int cur = -1;
    bool bof = true, eof = true;
    DataSetState state = DataSetState::Browse;
    std::vector<QVariant> editBuffer;
    bool modified = false;
};

DataSetCheckpoint::DataSetCheckpoint() = default;
DataSetCheckpoint::~DataSetCheckpoint() = default;
DataSetCheckpoint::DataSetCheckpoint(DataSetCheckpoint&&) noexcept = default;
DataSetCheckpoint& DataSetCheckpoint::operator=(DataSetCheckpoint&&) noexcept = default;

namespace {

// viewPos is left at -1; rebuildView assigns it after a restore.
std::unique_ptr<CachedRow> copyRow(const CachedRow& r)
{
    auto c = std::make_unique<CachedRow>();
    c->values = r.values;  // values are shared until written
    if (r.original) c->original = std::make_unique<std::vector<QVariant>>(*r.original);
    c->status = r.status;
    c->id = r.id;
    c->changeSeq = r.changeSeq;
    return c;
}

}  // namespace

DataSetCheckpoint ClientDataSet::checkpoint() const
{
    DataSetCheckpoint point;
    // An inactive dataset gives an empty checkpoint, which restore refuses.
    if (!active()) return point;
    point.saved_ = std::make_unique<DataSetCheckpoint::Saved>();
    DataSetCheckpoint::Saved& s = *point.saved_;
    s.fieldCount = fields_.size();
    s.rows.reserve(rows_.size());
    for (const auto& r : rows_) s.rows.push_back(copyRow(*r));
    for (const CachedRow* r : changes_) s.changes.push_back(r->id);
    if (inserting_) s.inserting = copyRow(*inserting_);
    const CachedRow* c = currentRow();
    s.currentId = c ? c->id : 0;
    s.cur = cur_;
    s.bof = bof_;
    s.eof = eof_;
    s.state = state_;
    s.editBuffer = editBuffer_;
    s.modified = modified_;
    return point;
}

bool ClientDataSet::restore(const DataSetCheckpoint& point)
{
    // Returns false when the checkpoint is empty, the dataset is closed, or the field count
    // differs from when the checkpoint was taken.
    if (!point.saved_ || !active() || fields_.size() != point.saved_->fieldCount) return false;
    const DataSetCheckpoint::Saved& s = *point.saved_;
    view_.clear();
    // Indexes are dropped rather than restored; the next locate builds them again.
    indexes_.clear();
    changes_.clear();
    rows_.clear();
    std::unordered_map<quint64, CachedRow*> byId;
    rows_.reserve(s.rows.size());
    for (const auto& r : s.rows) {
        rows_.push_back(copyRow(*r));
        byId[r->id] = rows_.back().get();
    }
    // The change order is rebuilt from the saved ids, skipping any id not found.
    for (quint64 id : s.changes)
        if (auto it = byId.find(id); it != byId.end()) changes_.push_back(it->second);
    inserting_ = s.inserting ? copyRow(*s.inserting) : nullptr;
    editBuffer_ = s.editBuffer;
    modified_ = s.modified;
    state_ = s.state;
    cur_ = s.cur;  // where the row being inserted goes back
    rebuildView();
    const CachedRow* c = inserting_ ? inserting_.get() : nullptr;
    if (!c && s.currentId != 0)
        if (auto it = byId.find(s.currentId); it != byId.end()) c = it->second;
    // The saved current row, or the row being inserted, is found again and made current.
    if (c && c->viewPos >= 0) cur_ = c->viewPos;
    bof_ = s.bof || view_.empty();
    eof_ = s.eof || view_.empty();
    notify(DataEvent::StateChanged);
    notify(DataEvent::DataSetChanged);
    return true;
}

UpdateStatus ClientDataSet::updateStatus() const
{
    // While inserting, the record reports Inserted even though it is not in rows_ yet.
    if (state_ == DataSetState::Insert) return UpdateStatus::Inserted;
    const CachedRow* r = currentRow();
    return r ? r->status : UpdateStatus::Unmodified;
}

// ---------------------------------------------------------------- search ---

void ClientDataSet::invalidateIndexes() { indexes_.clear(); }

// Asks each index whether the change concerns it. The old values are passed so the index can find
// where it had filed the row.
void ClientDataSet::indexRowChanged(CachedRow& r, const std::vector<QVariant>& before)
{
    for (auto& ix : indexes_) {
        if (ix->covers(before, r.values)) {
            ix->remove(&r, before);
            ix->add(&r);
        }
    }
}

bool ClientDataSet::findRow(const std::vector<DataSetField*>& fields, const std::vector<QVariant>& values,
                            LocateOptions options, int& viewIndex)
{
    // Everything is fetched first so a match anywhere is found. Keys are converted to the field
    // types, except partial keys and nulls, and a value that cannot convert matches nothing.
    fetchAll();
    std::vector<QVariant> key;
    key.reserve(fields.size());
    try {
        for (size_t i = 0; i < fields.size(); ++i)
            key.push_back((options & loPartialKey) || isNull(values[i]) ? values[i]
                                                                        : convertValue(values[i], fields[i]->dataType()));
    } catch (const EConvertError&) {
        return false;  // a value the field cannot hold matches no row
    }
    // An exact search, with no options, uses a hash index per field set. The index is built on
    // first use from every non-deleted row and kept until invalidated. Of the hits, the one
    // earliest in the view wins and filtered-out hits are ignored: hits at view 7 and 3 give 3.
    if (options == 0) {
        std::vector<int> idx;
        for (DataSetField* f : fields) idx.push_back(f->index());
        LocateIndex* index = nullptr;
        for (auto& ix : indexes_)
            if (ix->fields() == idx) index = ix.get();
        if (!index) {
            indexes_.push_back(std::make_unique<LocateIndex>(idx));
            index = indexes_.back().get();
            for (auto& r : rows_)
                if (r->status != UpdateStatus::Deleted) index->add(r.get());
        }
        const std::vector<CachedRow*>* hits = index->find(key);
        int best = -1;
        if (hits)
            for (const CachedRow* r : *hits)
                if (r->viewPos >= 0 && (best < 0 || r->viewPos < best)) best = r->viewPos;
        viewIndex = best;
        return best >= 0;
    }
    // With options, the view is scanned row by row. A partial key matches a text prefix,
    // case-insensitively when asked, and a null partial key matches only nulls.
    const bool ci = options & loCaseInsensitive;
    for (size_t v = 0; v < view_.size(); ++v) {
        const CachedRow* r = view_[v];
        bool all = true;
        for (size_t i = 0; i < fields.size() && all; ++i) {
            const QVariant& have = r->values[fields[i]->index()];
            if (options & loPartialKey) {
                if (isNull(key[i])) all = isNull(have);
                else all = !isNull(have) && valueToString(have).startsWith(valueToString(key[i]),
                                                                            ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
            } else {
                all = compareValues(have, key[i], ci) == 0;
            }
        }
        if (all) {
            viewIndex = static_cast<int>(v);
            return true;
        }
    }
    return false;
}

// beforeScroll fires before leaveEdit posts, and fires even when nothing is found. afterScroll
// fires only on a match, and a miss leaves the position unchanged.
bool ClientDataSet::locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options)
{
    checkActive();
    const std::vector<DataSetField*> fields = fieldList(keyFields);
    fire(beforeScroll, *this);
    leaveEdit();
    int at = -1;
    if (!findRow(fields, valueList(keyValues, fields.size()), options, at)) return false;
    bof_ = eof_ = false;
    moveTo(at);
    fire(afterScroll, *this);
    return true;
}

// Finds a row without moving to it. One result field gives its value, several give a list in the
// order named, and no match gives null.
QVariant ClientDataSet::lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    checkBrowseMode();
    const std::vector<DataSetField*> fields = fieldList(keyFields);
    const std::vector<DataSetField*> results = fieldList(resultFields);
    int at = -1;
    if (!findRow(fields, valueList(keyValues, fields.size()), 0, at)) return {};
    const CachedRow* r = view_[at];
    if (results.size() == 1) return r->values[results[0]->index()];
    QVariantList out;
    for (DataSetField* f : results) out << r->values[f->index()];
    return out;
}

// ------------------------------------------------------- pending changes ---

int ClientDataSet::changeCount() const { return static_cast<int>(changes_.size()); }

// The values of the fields flagged pfInKey, in field order; the result is empty when no field is
// flagged.
std::vector<QVariant> ClientDataSet::keyValuesOf(const CachedRow& r) const
{
    std::vector<QVariant> out;
    for (const auto& f : fields_)
        if (f->hasFlag(pfInKey)) out.push_back(r.values[f->index()]);
    return out;
}

// Modify and Delete send the fetched values, which find the server row; Modify and Insert send the
// current values.
void ClientDataSet::applyOne(CachedRow& r)
{
    std::vector<FieldDescription> desc;
    desc.reserve(fields_.size());
    for (const auto& f : fields_) desc.push_back(f->description());
    switch (r.status) {
    case UpdateStatus::Modified:
        provider_->applyChange(UpdateKind::Modify, desc, &r.serverValues(), &r.values);
        break;
    case UpdateStatus::Inserted:
        provider_->applyChange(UpdateKind::Insert, desc, nullptr, &r.values);
        break;
    case UpdateStatus::Deleted:
        provider_->applyChange(UpdateKind::Delete, desc, &r.serverValues(), nullptr);
        break;
    case UpdateStatus::Unmodified:
        break;
    }
}

// An applied delete frees the row here. Any other row takes its current values as its new fetched
// state.
void ClientDataSet::mergeApplied(CachedRow& r)
{
    r.changeSeq = 0;
    if (r.status == UpdateStatus::Deleted) {
        auto it = std::find_if(rows_.begin(), rows_.end(), [&r](const auto& p) { return p.get() == &r; });
        if (it != rows_.end()) rows_.erase(it);
        return;
    }
    r.original.reset();
    r.status = UpdateStatus::Unmodified;
}

// Sends the changes in change order inside one transaction, which it owns when none is open. A
// negative maxErrors tolerates any number of failures. Otherwise, going past the limit rolls
// everything back and merges nothing: maxErrors 0 stops at the first failure.
int ClientDataSet::applyUpdates(int maxErrors)
{
    checkBrowseMode();
    if (changes_.empty()) return 0;
    if (!provider_ || !provider_->dataSet() || !provider_->dataSet()->connection())
        throw EDatabaseError(QStringLiteral("%1: Missing data provider or data packet").arg(name_));
    Connection& conn = *provider_->dataSet()->connection();
    const bool own = !conn.inTransaction();
    if (own) conn.startTransaction();

    struct Failure {
        CachedRow* row;
        UpdateKind kind;
        QString message;
    };
    std::vector<Failure> failures;
    std::vector<CachedRow*> applied;
    bool stopped = false;
    try {
        for (CachedRow* r : changes_) {
            try {
                applyOne(*r);
                applied.push_back(r);
            } catch (const EDatabaseError& e) {
                const UpdateKind kind = r->status == UpdateStatus::Inserted ? UpdateKind::Insert
                    : r->status == UpdateStatus::Deleted                    ? UpdateKind::Delete
                                                                            : UpdateKind::Modify;
                failures.push_back({r, kind, e.message()});
                if (maxErrors >= 0 && static_cast<int>(failures.size()) > maxErrors) {
                    stopped = true;
                    break;
                }
            }
        }
        // Below the limit, the transaction commits even with failures. The applied rows are stored
        // and the failed ones stay pending.
        if (own) {
            if (stopped) conn.rollback();
            else conn.commit();
        }
    } catch (...) {
        if (own && conn.inTransaction()) conn.rollback();
        throw;
    }
    if (!stopped) {
        // Out of the change list first: merging frees the rows of deletes.
        const std::unordered_set<CachedRow*> done(applied.begin(), applied.end());
        changes_.erase(std::remove_if(changes_.begin(), changes_.end(), [&done](CachedRow* r) { return done.count(r) > 0; }),
                       changes_.end());
        for (CachedRow* r : applied) mergeApplied(*r);
        // Rows shown are unchanged by applying (deleted rows were already
        // out of view), so views need no redraw.
    }
    // The returned count includes every failure, even those the handler resolves afterwards.
    const int errors = static_cast<int>(failures.size());

    for (const Failure& f : failures) {
        // A handler may have dropped the change already (CancelUpdates).
        if (std::find(changes_.begin(), changes_.end(), f.row) == changes_.end()) continue;
        // With no reconcile handler, the first failure still pending is raised as an exception
        // after the transaction has ended.
        if (!onReconcileError) throw EDatabaseError(f.message);
        ReconcileError e;
        fillReconcile(e, *f.row, f.kind, f.message);
        // Skip applies when the handler leaves the action unchanged; Abort stops handling the
        // failures that remain.
        ReconcileAction action = ReconcileAction::Skip;
        onReconcileError(*this, e, f.kind, action);
        if (action == ReconcileAction::Abort) break;
        resolve(e, action);
    }
    return errors;
}

// New values: every field for an insert, only the changed fields for a modify, none for a delete.
// Present values are read back from the server where they differ from the fetched ones, and not at
// all for an insert.
void ClientDataSet::fillReconcile(ReconcileError& e, CachedRow& r, UpdateKind kind, const QString& message)
{
    const size_t n = fields_.size();
    e.message_ = message;
    e.kind_ = kind;
    e.rowId_ = r.id;
    e.newValues_.assign(n, QVariant());
    e.newAssigned_.assign(n, false);
    e.curValues_.assign(n, QVariant());
    e.curAssigned_.assign(n, false);
    if (kind != UpdateKind::Insert) e.oldValues_ = r.serverValues();
    if (kind != UpdateKind::Delete) {
        for (size_t i = 0; i < n; ++i) {
            if (kind == UpdateKind::Insert || !sameValue(r.values[i], e.oldValues_[i])) {
                e.newValues_[i] = r.values[i];
                e.newAssigned_[i] = true;
            }
        }
    }
    if (kind == UpdateKind::Insert) return;
    // The server's present values, where they differ from what we fetched.
    try {
        std::vector<FieldDescription> desc;
        for (const auto& f : fields_) desc.push_back(f->description());
        if (auto cur = provider_->fetchRecord(desc, r.serverValues())) {
            for (size_t i = 0; i < n; ++i) {
                if (!sameValue((*cur)[i], e.oldValues_[i])) {
                    e.curValues_[i] = (*cur)[i];
                    e.curAssigned_[i] = true;
                }
            }
        }
    } catch (const Exception&) {
        // No conflicting values to show; the error itself still stands.
    }
}

// Undoes a pending change in the cache. An inserted row is freed, a modified one gets its fetched
// values back, and a deleted one returns to the indexes and, after rebuildView, to the view.
void ClientDataSet::dropChange(CachedRow& r)
{
    r.changeSeq = 0;
    changes_.erase(std::remove(changes_.begin(), changes_.end(), &r), changes_.end());
    switch (r.status) {
    case UpdateStatus::Inserted:
        removeRow(&r);
        return;
    case UpdateStatus::Modified: {
        std::vector<QVariant> before = std::move(r.values);
        r.values = std::move(*r.original);
        r.original.reset();
        r.status = UpdateStatus::Unmodified;
        indexRowChanged(r, before);
        break;
    }
    case UpdateStatus::Deleted:
        if (r.original) {
            r.values = std::move(*r.original);
            r.original.reset();
        }
        r.status = UpdateStatus::Unmodified;
        for (auto& ix : indexes_) ix->add(&r);
        break;
    case UpdateStatus::Unmodified:
        break;
    }
}

void ClientDataSet::resolve(ReconcileError& e, ReconcileAction action)
{
    // The row is looked up by id because the handler may have changed changes_ in the meantime.
    auto it = std::find_if(changes_.begin(), changes_.end(), [&e](CachedRow* r) { return r->id == e.rowId_; });
    if (it == changes_.end()) return;
    CachedRow& r = **it;
    switch (action) {
    case ReconcileAction::Skip:
    case ReconcileAction::Abort:
        return;
    case ReconcileAction::Cancel:
        dropChange(r);
        break;
    // The change is dropped and the row is read again from the server by its fetched values; a row
    // the server no longer has is removed.
    case ReconcileAction::Refresh: {
        const bool inserted = r.status == UpdateStatus::Inserted;
        dropChange(r);
        if (!inserted) {
            std::vector<FieldDescription> desc;
            for (const auto& f : fields_) desc.push_back(f->description());
            if (auto cur = provider_->fetchRecord(desc, r.values)) {
                std::vector<QVariant> before = std::move(r.values);
                r.values = std::move(*cur);
                indexRowChanged(r, before);
            } else {
                removeRow(&r);
            }
        }
        break;
    }
    case ReconcileAction::Merge:
    // Correct takes the handler's new values. Merged fields also go into original, so the resend
    // finds the server row by its present values. The resend runs after applyUpdates' transaction
    // has ended.
    case ReconcileAction::Correct: {
        if (r.status != UpdateStatus::Deleted) {
            std::vector<QVariant> before = r.values;
            for (int i = 0; i < e.fieldCount(); ++i) {
                if (action == ReconcileAction::Correct && e.hasNewValue(i)) r.values[i] = e.newValue(i);
                // Merge: fields this change did not touch take the server's value.
                if (action == ReconcileAction::Merge && !e.hasNewValue(i) && e.hasCurValue(i)) {
                    r.values[i] = e.curValue(i);
                    if (r.original) (*r.original)[i] = e.curValue(i);
                }
            }
            indexRowChanged(r, before);
        }
        try {
            applyOne(r);
        } catch (const EDatabaseError&) {
            break;  // still refused: the change stays pending
        }
        changes_.erase(std::remove(changes_.begin(), changes_.end(), &r), changes_.end());
        mergeApplied(r);
        break;
    }
    }
    // A dropped or applied change can show or hide rows, so the view is rebuilt.
    rebuildView();
    notify(DataEvent::DataSetChanged);
}

void ClientDataSet::cancelUpdates()
{
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) cancel();
    if (changes_.empty()) return;
    // Runs over a copy because dropChange erases from changes_.
    for (CachedRow* r : std::vector<CachedRow*>(changes_)) dropChange(*r);
    changes_.clear();
    rebuildView();
    notify(DataEvent::DataSetChanged);
}

void ClientDataSet::revertRecord()
{
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) cancel();
    CachedRow* r = currentRow();
    // Nothing to revert when there is no row or its change is not pending.
    if (!r || r->changeSeq == 0) return;
    dropChange(*r);
    rebuildView();
    notify(DataEvent::DataSetChanged);
}

// Refused while changes are pending. The command is reopened and refetched, and the cursor returns
// to the row with the same key values, or else to the same record number, clamped: record 8 with 5
// rows now gives record 5.
void ClientDataSet::refresh()
{
    checkBrowseMode();
    if (!changes_.empty())
        throw EDatabaseError(QStringLiteral("%1: Must apply updates before refreshing data").arg(name_));
    const CachedRow* cur = currentRow();
    const std::vector<QVariant> key = cur ? keyValuesOf(*cur) : std::vector<QVariant>();
    const int oldRecNo = recNo();
    std::vector<DataSetField*> keyFields;
    for (auto& f : fields_)
        if (f->hasFlag(pfInKey)) keyFields.push_back(f.get());

    const std::vector<FieldDescription> desc = provider_->openData(commandText_);
    // Flags set again by the query's afterOpen event take effect.
    for (size_t i = 0; i < desc.size() && i < fields_.size(); ++i) {
        // Flags are taken only for a column whose name matches at the same position; the fields
        // themselves are not rebuilt.
        if (desc[i].name.compare(fields_[i]->fieldName(), Qt::CaseInsensitive) != 0) continue;
        fields_[i]->setProviderFlags(desc[i].flags);
        fields_[i]->setRequired(desc[i].required);
    }
    rows_.clear();
    view_.clear();
    indexes_.clear();
    cur_ = -1;
    fetching_ = true;
    if (packetRecords_ < 0) fetchAll();
    else fetchMore(packetRecords_);
    rebuildView();
    int at = -1;
    if (!key.empty() && !keyFields.empty() && findRow(keyFields, key, 0, at)) cur_ = at;
    else cur_ = view_.empty() ? -1 : std::clamp(oldRecNo - 1, 0, static_cast<int>(view_.size()) - 1);
    bof_ = cur_ <= 0;
    eof_ = view_.empty();
    notify(DataEvent::DataSetChanged);
}

void ClientDataSet::refreshRecord()
{
    checkBrowseMode();
    CachedRow* r = currentRow();
    // Nothing to do without a row or for an inserted row never sent; a pending change refuses the
    // refresh.
    if (!r || r->status == UpdateStatus::Inserted) return;
    if (r->changeSeq != 0)
        throw EDatabaseError(QStringLiteral("%1: Must apply updates before refreshing data").arg(name_));
    std::vector<FieldDescription> desc;
    for (const auto& f : fields_) desc.push_back(f->description());
    if (auto fresh = provider_->fetchRecord(desc, r->values)) {
        std::vector<QVariant> before = std::move(r->values);
        r->values = std::move(*fresh);
        indexRowChanged(*r, before);
        if (filterExpr_ || !sortFields_.empty()) rebuildView();
        notify(DataEvent::RecordChanged);
    } else {
        removeRow(r);  // gone from the server
        notify(DataEvent::DataSetChanged);
    }
}

// ------------------------------------------------------ filter and sort ---

void ClientDataSet::setFilter(const QString& text)
{
    // On an active, filtered dataset, the new text is compiled and applied at once; otherwise it
    // waits for open or setFiltered.
    filterText_ = text;
    if (active() && filtered_) setFiltered(true);
}

void ClientDataSet::setFilterCaseInsensitive(bool ci)
{
    filterCaseInsensitive_ = ci;
    if (active() && filtered_) setFiltered(true);
}

void ClientDataSet::setFiltered(bool f)
{
    if (!active()) {
        filtered_ = f;
        return;
    }
    checkBrowseMode();
    // The filter is compiled before filtered_ changes, so a bad text throws and leaves the old
    // filter in place. The cursor then returns to the first row.
    std::unique_ptr<FilterExpression> expr = f ? compileFilter() : nullptr;
    filtered_ = f;
    filterExpr_ = std::move(expr);
    rebuildView();
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    notify(DataEvent::DataSetChanged);
}

std::unique_ptr<FilterExpression> ClientDataSet::compileFilter()
{
    // Blank text means no filter at all.
    if (filterText_.trimmed().isEmpty()) return nullptr;
    FilterExpression::FieldResolver resolver;
    resolver.indexOf = [this](const QString& n) {
        const DataSetField* fld = findField(n);
        return fld ? fld->index() : -1;
    };
    resolver.typeOf = [this](int i) { return fields_.at(i)->dataType(); };
    return FilterExpression::parse(filterText_, resolver, filterCaseInsensitive_);
}

void ClientDataSet::setIndexFieldNames(const QString& names)
{
    if (!active()) {
        indexFieldNames_ = names;
        return;
    }
    checkBrowseMode();
    std::vector<int> sort;
    // Names are resolved before anything is stored, so an unknown name throws and keeps the old
    // sort.
    for (DataSetField* f : fieldList(names)) sort.push_back(f->index());
    indexFieldNames_ = names;
    sortFields_ = std::move(sort);
    rebuildView();
    notify(DataEvent::DataSetChanged);
}

}  // namespace arven::data
