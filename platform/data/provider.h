#pragma once
// The provider (`dsp_...`): reads the rows of a query for a client dataset
// and writes the dataset's pending changes back to one table, locating rows
// by their key fields only. Table and column names come from the program;
// every value is a bound parameter. Statements run on the query's
// connection, so they appear in its statement trace.
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace arven::data {

// How a changed row is found on the server. Every list of this product uses
// the key only; "all" adds every pfInWhere field with its old value.
enum class UpdateMode { WhereKeyOnly, WhereAll };

// The kinds of a pending change, in the order the update-error dialog lists them.
enum class UpdateKind { Modify, Insert, Delete };

// What a client dataset knows of a column: copied from the query's field
// after the query's afterOpen event, where windows set flags and marks.
struct FieldDescription {
    QString name;
    ColumnType type;
    ProviderFlags flags = kDefaultProviderFlags;
    bool required = false;
};

// Raised when an UPDATE or DELETE by key touches no row.
inline const QString kRecordChangedMessage = QStringLiteral("Record not found or changed by another user");

class Provider {
public:
    explicit Provider(Query* dataSet = nullptr, QString name = {});
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    const QString& name() const { return name_; }
    Query* dataSet() const { return query_; }
    void setDataSet(Query* q) { query_ = q; }

    UpdateMode updateMode() const { return mode_; }
    void setUpdateMode(UpdateMode m) { mode_ = m; }

    // The table written on apply: fixed here, or asked through
    // onGetTableName (which sees the fixed name and may change it).
    const QString& tableName() const { return table_; }
    void setTableName(const QString& t) { table_ = t; }
    std::function<void(Provider&, Query& dataSet, QString& tableName)> onGetTableName;
    // Raises EDatabaseError when neither gives a name.
    QString resolveTableName();

    // --- reading (used by the client dataset) ---
    // Opens the query (with `commandText` as its statement when not empty;
    // the query's parameters are kept) and describes its fields.
    std::vector<FieldDescription> openData(const QString& commandText = {});
    // Moves the next row's values into `row`; false (and the query closed)
    // at the end.
    bool fetchRow(std::vector<QVariant>& row);
    bool hasMoreRows() const;
    void closeData();

    // Reads the row with the key of `values` again (the query's own
    // statement narrowed to that key); nullopt when it no longer exists.
    std::optional<std::vector<QVariant>> fetchRecord(const std::vector<FieldDescription>& fields,
                                                     const std::vector<QVariant>& values);

    // --- writing ---
    // Writes one change. `oldValues` are the row as fetched (null for an
    // insert), `newValues` the row as it is now (null for a delete). UPDATE
    // sets only changed pfInUpdate fields (nothing is sent when none
    // changed); INSERT sets every pfInUpdate field; UPDATE and DELETE find
    // the row by its pfInKey fields. Raises EDatabaseError with the
    // server's message, or kRecordChangedMessage when no row was touched.
    void applyChange(UpdateKind kind, const std::vector<FieldDescription>& fields,
                     const std::vector<QVariant>* oldValues, const std::vector<QVariant>* newValues);

private:
    Connection& connection() const;

    Query* query_ = nullptr;
    QString name_;
    QString table_;
    UpdateMode mode_ = UpdateMode::WhereKeyOnly;
    bool firstRowPending_ = false;  // the open query stands on an unread row
};

}  // namespace arven::data
