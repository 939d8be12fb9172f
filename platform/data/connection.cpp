/*
 * Runs a database session through a driver made by the factory and lends out prepared statements
 * from a per-session cache. A lease takes a statement from acquire. When the lease ends, it resets
 * the statement and hands it back through giveBack. giveBack keeps the statement only if the
 * connection is open and the lease's generation matches. closeDriver clears the cache and bumps
 * the generation, so statements of an earlier session are dropped instead of cached. A lost
 * session is made again at the start of acquire (and so execSQL) and startTransaction, while
 * commit raises and rollback returns quietly on one.
 */
#include "platform/data/connection.h"

#include "platform/data/connection_messages.h"
#include "platform/data/errors.h"

namespace arven::data {

StatementLease::StatementLease(Connection* owner, QString text, std::unique_ptr<DriverStatement> stmt,
                               quint64 generation)
    : owner_(owner), text_(std::move(text)), stmt_(std::move(stmt)), generation_(generation) {}

StatementLease::StatementLease(StatementLease&& other) noexcept
    : owner_(other.owner_), text_(std::move(other.text_)), stmt_(std::move(other.stmt_)),
      generation_(other.generation_)
{
    // Clearing the owner makes the moved-from lease's release a no-op, even though its text and
    // generation are left behind.
    other.owner_ = nullptr;
}

StatementLease& StatementLease::operator=(StatementLease&& other) noexcept
{
    if (this != &other) {
        // The statement this lease already held is handed back first, so it is not leaked when the
        // other's is taken over.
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
        // reset or giveBack may throw, but release runs from the destructor and the noexcept move
        // assignment, so any error is swallowed and the statement is simply destroyed instead of
        // cached.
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
    // A destructor must not throw, so a failing close is ignored here.
    try {
        close();
    } catch (...) {
    }
}

void Connection::open()
{
    if (connected()) return;
    if (!factory_) throw EDatabaseError(QStringLiteral("No database driver configured"));
    // A driver left from a session that is no longer open is dropped before a new one is made;
    // this also clears the cache and bumps the generation.
    closeDriver();
    driver_ = factory_(params_);
    if (!driver_) throw EDatabaseError(QStringLiteral("No database driver for '%1'").arg(params_.value(QStringLiteral("Database"))));
    driver_->setNoticeHook([this](DriverNotice n) { driverNotice(n); });
    // If the driver's open or afterConnect throws, the driver is closed again so connected() stays
    // false, and the error propagates.
    try {
        driver_->open(params_);
        if (afterConnect) afterConnect(*this);
    } catch (...) {
        closeDriver();
        throw;
    }
    // Only an open that fully succeeded clears the loss flags.
    lost_ = false;
    lossNoticed_ = false;
}

void Connection::close()
{
    closeDriver();
    lost_ = false;
    lossNoticed_ = false;
}

void Connection::closeDriver()
{
    cache_.clear();
    if (driver_) {
        // A lost session has nothing to close on the server; closing still
        // frees what the client holds.
        try {
            driver_->close();
        } catch (...) {
        }
        driver_.reset();
    }
    // Bumped even when there was no driver: every lease still out now carries an older generation,
    // and giveBack discards its statement.
    ++generation_;
}

bool Connection::connected() const { return driver_ && driver_->isOpen(); }

void Connection::driverNotice(DriverNotice notice)
{
    // A loss is reported once: lossNoticed_ stays set until open or close clears it, so repeated
    // loss notices only keep lost_ true, while every other notice is reported with the lock-wait
    // text each time.
    if (notice == DriverNotice::ConnectionLost) {
        lost_ = true;
        if (lossNoticed_) return;
        lossNoticed_ = true;
        if (notice_) notice_(notice, connectionLostNotice());
        return;
    }
    if (notice_) notice_(notice, waitingForLockNotice());
}

void Connection::restoreLostSession()
{
    // reopening_ stops recursion, since open runs afterConnect, which may call acquire or execSQL
    // and come back here.
    if (reopening_ || !sessionLost()) return;
    // A driver that lost its session without a notice (one wrapped by
    // another that does not pass them on) is told of here.
    if (!lossNoticed_) driverNotice(DriverNotice::ConnectionLost);
    reopening_ = true;
    lost_ = false;
    try {
        closeDriver();
        open();
    } catch (const Exception& e) {
        // On failure lost_ is set again so the next action retries; an Exception is rewrapped with
        // the reconnect-failed text, any other error passes unchanged.
        reopening_ = false;
        lost_ = true;  // the next action tries again
        throw EDatabaseError(reconnectFailedError(e.message()));
    } catch (...) {
        reopening_ = false;
        lost_ = true;
        throw;
    }
    reopening_ = false;
}

StatementLease Connection::acquire(const QString& text)
{
    restoreLostSession();
    if (!connected()) throw EDatabaseError(QStringLiteral("Connection is not open"));
    // Taking the statement out of the cache is what keeps two leases from sharing one; only a miss
    // prepares and counts toward preparedCount_.
    if (auto stmt = cache_.take(text)) return StatementLease(this, text, std::move(stmt), generation_);
    auto stmt = driver_->prepare(text);
    ++preparedCount_;
    return StatementLease(this, text, std::move(stmt), generation_);
}

void Connection::giveBack(const QString& text, std::unique_ptr<DriverStatement> stmt, quint64 generation)
{
    // A statement from a closed or earlier session is destroyed by letting the unique_ptr go.
    if (!connected() || generation != generation_) return;
    cache_.put(text, std::move(stmt));
}

qint64 Connection::execSQL(const QString& sql, const Params& params)
{
    StatementLease st = acquire(sql);
    // A failure is traced with zero rows and the error text before it is rethrown; the lease hands
    // the statement back either way.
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
    restoreLostSession();
    if (!connected()) throw EDatabaseError(QStringLiteral("Connection is not open"));
    try {
        driver_->startTransaction();
    } catch (const EDatabaseError&) {
        if (!sessionLost()) throw;
        // Found lost on its first word: nothing of the action ran yet, so it
        // starts on the session made again.
        restoreLostSession();
        driver_->startTransaction();
    }
}

void Connection::commit()
{
    // With no driver and no loss flagged, commit does nothing.
    if (sessionLost()) throw EDatabaseError(connectionLostError());
    if (driver_) driver_->commit();
}

void Connection::rollback()
{
    // A lost session took its transaction with it: nothing is left to undo,
    // and a second error must not cover the one that ended the action.
    if (sessionLost() || !driver_) return;
    try {
        driver_->rollback();
    } catch (const EDatabaseError&) {
        // A rollback that fails because the session just dropped is swallowed; any other error
        // propagates.
        if (!sessionLost()) throw;
    }
}

bool Connection::inTransaction() const { return driver_ && !sessionLost() && driver_->inTransaction(); }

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
    // The statement texts and the error pass through redactSecrets before reaching the hook; bound
    // values are copied without it.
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
    // previous_ is set from setTraceHook's return before any entry can arrive; each entry is
    // recorded and then forwarded, so nested recorders chain and are undone correctly when they
    // end in reverse order.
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
