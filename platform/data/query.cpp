/*
 * Wraps a leased driver statement with forward-only navigation. open executes the statement,
 * traces it, builds the fields from its columns and loads the first row, all before afterOpen
 * runs. next then loads the rows one at a time, and the lease is given up once the rows end or the
 * query closes. Changing the text or the connection closes the query first.
 */
#include "platform/data/query.h"

#include "platform/data/errors.h"

namespace arven::data {

Query::Query(Connection* connection, QString name) : conn_(connection), name_(std::move(name)) {}

Query::~Query() { close(); }

void Query::setConnection(Connection* c)
{
    close();
    conn_ = c;
}

void Query::setSQL(const QString& text)
{
    close();
    sql_ = text;
    // The parameters are rebuilt even when the text is unchanged, and names that remain keep their
    // type and value.
    params_.rebuild(parseParamNames(text));
}

void Query::setSQL(const QStringList& lines)
{
    setSQL(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void Query::open()
{
    // Opening a query that is already open does nothing, and its position is kept.
    if (active_) return;
    if (!conn_) throw EDatabaseError(QStringLiteral("%1: Missing Connection").arg(name_));
    if (beforeOpen) beforeOpen(*this);
    StatementLease st = conn_->acquire(sql_);
    try {
        st->execute(params_);
    } catch (const Exception& e) {
        // A failed execution is traced together with the error message before it is rethrown.
        conn_->traceStatement(sql_, st.get(), params_, 0, e.message());
        throw;
    }
    conn_->traceStatement(sql_, st.get(), params_, 0);
    if (!st->returnsRows()) {
        throw EDatabaseError(QStringLiteral("%1: Command text does not return a result set").arg(name_));
    }
    fields_.clear();
    fields_.reserve(st->columns().size());
    for (const ColumnInfo& c : st->columns()) fields_.emplace_back(c.name, c.type);
    stmt_ = std::move(st);
    active_ = true;
    bof_ = true;
    recNo_ = 0;
    rowsAffected_ = 0;
    loadRow();
    // recNo is 1 on the first row, or stays 0 for an empty result.
    if (!eof_) recNo_ = 1;
    if (afterOpen) afterOpen(*this);
}

void Query::loadRow()
{
    if (stmt_ && stmt_->fetch(row_)) {
        eof_ = false;
        for (size_t i = 0; i < fields_.size() && i < row_.size(); ++i) fields_[i].setRawValue(row_[i]);
    } else {
        eof_ = true;
        stmt_.release();  // done: the statement goes back to the cache early
    }
}

void Query::next()
{
    if (!active_ || eof_) return;
    bof_ = false;
    loadRow();
    if (!eof_) ++recNo_;
}

void Query::close()
{
    stmt_.release();
    active_ = false;
    eof_ = true;
    bof_ = true;
    recNo_ = 0;
    fields_.clear();
}

void Query::execSQL()
{
    close();
    if (!conn_) throw EDatabaseError(QStringLiteral("%1: Missing Connection").arg(name_));
    // The query stays closed after execSQL, and only the affected-row count is kept.
    rowsAffected_ = conn_->execSQL(sql_, params_);
}

Field* Query::findField(const QString& name)
{
    for (Field& f : fields_)
        if (f.fieldName().compare(name, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

Field& Query::fieldByName(const QString& name)
{
    if (Field* f = findField(name)) return *f;
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(name_, name));
}

}  // namespace arven::data
