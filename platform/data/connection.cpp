#include "platform/data/connection.h"

#include "platform/data/errors.h"

namespace arven::data {

StatementLease::StatementLease(Connection* owner, QString text, std::unique_ptr<DriverStatement> stmt,
                               quint64 generation)
    : owner_(owner), text_(std::move(text)), stmt_(std::move(stmt)), generation_(generation) {}

StatementLease::StatementLease(StatementLease&& other) noexcept
    : owner_(other.owner_), text_(std::move(other.text_)), stmt_(std::move(other.stmt_)),
      generation_(other.generation_)
{
    other.owner_ = nullptr;
}

StatementLease& StatementLease::operator=(StatementLease&& other) noexcept
{
    if (this != &other) {
        release();
        owner_ = other.owner_;
        text_ = std::move(other.text_);
        stmt_ = std::move(other.stmt_);
        generation_ = other.generation_;
        other.owner_ = nullptr;
    }
    return *this;
}

StatementLease::~StatementLease() { release(); }

void StatementLease::release()
{
    if (stmt_ && owner_) {
        try {
            stmt_->reset();
            owner_->giveBack(text_, std::move(stmt_), generation_);
        } catch (...) {
            stmt_.reset();
        }
    }
    stmt_.reset();
    owner_ = nullptr;
}

Connection::Connection(DriverFactory factory) : factory_(std::move(factory)) {}

Connection::~Connection()
{
    try {
        close();
    } catch (...) {
    }
}

void Connection::open()
{
    if (connected()) return;
    if (!factory_) throw EDatabaseError(QStringLiteral("No database driver configured"));
    driver_ = factory_(params_);
    if (!driver_) throw EDatabaseError(QStringLiteral("No database driver for '%1'").arg(params_.value(QStringLiteral("Database"))));
    try {
        driver_->open(params_);
        if (afterConnect) afterConnect(*this);
    } catch (...) {
        close();
        throw;
    }
}

void Connection::close()
{
    cache_.clear();
    if (driver_) {
        driver_->close();
        driver_.reset();
    }
    ++generation_;
}

bool Connection::connected() const { return driver_ && driver_->isOpen(); }

StatementLease Connection::acquire(const QString& text)
{
    if (!connected()) throw EDatabaseError(QStringLiteral("Connection is not open"));
    if (auto stmt = cache_.take(text)) return StatementLease(this, text, std::move(stmt), generation_);
    auto stmt = driver_->prepare(text);
    ++preparedCount_;
    return StatementLease(this, text, std::move(stmt), generation_);
}

void Connection::giveBack(const QString& text, std::unique_ptr<DriverStatement> stmt, quint64 generation)
{
    if (!connected() || generation != generation_) return;
    cache_.put(text, std::move(stmt));
}

qint64 Connection::execSQL(const QString& sql, const Params& params)
{
    StatementLease st = acquire(sql);
    try {
        st->execute(params);
    } catch (const Exception& e) {
        traceStatement(sql, st.get(), params, 0, e.message());
        throw;
    }
    const qint64 n = st->rowsAffected();
    traceStatement(sql, st.get(), params, n);
    return n;
}

void Connection::startTransaction()
{
    if (!connected()) throw EDatabaseError(QStringLiteral("Connection is not open"));
    driver_->startTransaction();
}

void Connection::commit()
{
    if (driver_) driver_->commit();
}

void Connection::rollback()
{
    if (driver_) driver_->rollback();
}

bool Connection::inTransaction() const { return driver_ && driver_->inTransaction(); }

TraceHook Connection::setTraceHook(TraceHook hook)
{
    TraceHook old = std::move(trace_);
    trace_ = std::move(hook);
    return old;
}

void Connection::trace(const TraceEntry& entry) const
{
    if (trace_) trace_(entry);
}

void Connection::traceStatement(const QString& original, const DriverStatement* stmt, const Params& params,
                                qint64 rowsAffected, const QString& error) const
{
    if (!trace_) return;
    TraceEntry e;
    e.original = redactSecrets(original);
    e.translated = stmt ? redactSecrets(stmt->translatedText()) : QString();
    e.bound.reserve(params.count());
    for (const Param& p : params) e.bound.emplace_back(p.name(), p.value());
    e.rowsAffected = rowsAffected;
    e.failed = !error.isEmpty();
    e.error = redactSecrets(error);
    trace_(e);
}

TraceRecorder::TraceRecorder(Connection& c) : conn_(c)
{
    previous_ = conn_.setTraceHook([this](const TraceEntry& e) {
        entries_.push_back(e);
        if (previous_) previous_(e);
    });
}

TraceRecorder::~TraceRecorder() { conn_.setTraceHook(std::move(previous_)); }

int TraceRecorder::countContaining(const QString& fragment) const
{
    int n = 0;
    for (const auto& e : entries_)
        if (e.original.contains(fragment, Qt::CaseInsensitive)) ++n;
    return n;
}

}  // namespace arven::data
