#pragma once
// A query object on a connection: statement text with named parameters,
// open (rows) or execSQL (no rows), forward navigation over the rows with
// typed fields. Fields keep the provider flags a window sets in afterOpen.
#include "platform/data/connection.h"
#include "platform/data/field.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace arven::data {

class Query {
public:
    explicit Query(Connection* connection = nullptr, QString name = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const QString& name() const { return name_; }
    void setConnection(Connection* c);
    Connection* connection() const { return conn_; }

    // Setting the text closes the query and rebuilds the parameters from its
    // ":NAME" markers, keeping type and value of names that stay.
    void setSQL(const QString& text);
    void setSQL(const QStringList& lines);  // joined with line breaks, ending with one
    const QString& sql() const { return sql_; }

    Params& params() { return params_; }
    const Params& params() const { return params_; }
    Param& paramByName(const QString& name) { return params_.paramByName(name); }

    void open();
    void close();
    bool active() const { return active_; }
    // Runs a statement or block that returns no rows.
    void execSQL();
    qint64 rowsAffected() const { return rowsAffected_; }

    bool eof() const { return eof_; }
    bool isEmpty() const { return active_ && bof_ && eof_; }
    void next();
    int recNo() const { return recNo_; }  // 1-based position of the current row

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& field(int i) { return fields_.at(i); }
    const Field& field(int i) const { return fields_.at(i); }
    Field* findField(const QString& name);
    Field& fieldByName(const QString& name);  // EDatabaseError "Field 'X' not found"
    std::vector<Field>& fields() { return fields_; }

    std::function<void(Query&)> beforeOpen;
    std::function<void(Query&)> afterOpen;

private:
    void loadRow();

    Connection* conn_ = nullptr;
    QString name_;
    QString sql_;
    Params params_;
    StatementLease stmt_;
    std::vector<Field> fields_;
    std::vector<QVariant> row_;
    bool active_ = false;
    bool eof_ = true;
    bool bof_ = true;
    int recNo_ = 0;
    qint64 rowsAffected_ = 0;
};

}  // namespace arven::data
