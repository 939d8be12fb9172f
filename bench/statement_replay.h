#pragma once
// An action's statements recorded once through the real window and run
// again, in the same order, on any plant. The statement trace keeps each
// statement's original text and bound values; where the connection's
// explicit transactions began and ended it does not show, so a driver
// around the engine's own notes those steps against the trace, and the
// replay takes them at the same places (a commit costs what it costs on
// the engine: a file sync on SQLite).
#include "platform/data/connection.h"
#include "platform/data/errors.h"

#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace arven::bench {

enum class TransactionStep { Start, Commit, Rollback };

// A transaction step taken before the trace entry `position`.
struct TransactionMark {
    int position = 0;
    TransactionStep step = TransactionStep::Start;
};

struct RecordedAction {
    std::vector<data::TraceEntry> statements;
    std::vector<TransactionMark> transactions;
};

// The transaction steps of a connection, noted while a recording is on.
class TransactionLog {
public:
    void note(TransactionStep step)
    {
        if (trace_) marks_.push_back({trace_->count(), step});
    }

private:
    friend class ActionRecording;
    const data::TraceRecorder* trace_ = nullptr;
    std::vector<TransactionMark> marks_;
};

// The engine's driver, with its transaction steps noted in `log`.
class TransactionNotingDriver : public data::Driver {
public:
    TransactionNotingDriver(std::unique_ptr<data::Driver> engine, TransactionLog& log) : engine_(std::move(engine)), log_(log) {}
    void open(const data::ConnectionParams& params) override { engine_->open(params); }
    void close() override { engine_->close(); }
    bool isOpen() const override { return engine_->isOpen(); }
    std::unique_ptr<data::DriverStatement> prepare(const QString& oracleText) override { return engine_->prepare(oracleText); }
    void startTransaction() override
    {
        engine_->startTransaction();
        log_.note(TransactionStep::Start);
    }
    void commit() override
    {
        engine_->commit();
        log_.note(TransactionStep::Commit);
    }
    void rollback() override
    {
        engine_->rollback();
        log_.note(TransactionStep::Rollback);
    }
    bool inTransaction() const override { return engine_->inTransaction(); }

private:
    std::unique_ptr<data::Driver> engine_;
    TransactionLog& log_;
};

// Records the statements and transaction steps of `c` while it lives; the
// connection's driver must note its steps in `log` (TransactionNotingDriver).
class ActionRecording {
public:
    ActionRecording(data::Connection& c, TransactionLog& log) : trace_(c), log_(log)
    {
        log_.marks_.clear();
        log_.trace_ = &trace_;
    }
    ~ActionRecording() { log_.trace_ = nullptr; }
    ActionRecording(const ActionRecording&) = delete;
    ActionRecording& operator=(const ActionRecording&) = delete;

    RecordedAction action() const { return {trace_.entries(), log_.marks_}; }

private:
    data::TraceRecorder trace_;
    TransactionLog& log_;
};

// What replaying cost and met, summed over replays.
struct ReplayTally {
    qint64 statements = 0;     // run
    qint64 rowsFetched = 0;    // by the queries among them
    qint64 rowsDiffering = 0;  // statements that changed another number of rows than when recorded
    qint64 refused = 0;        // statements the engine refused on replay
    QStringList refusals;      // each refused statement once, with the engine's message
    QStringList differing;     // each statement that changed other rows once, with both counts
};

// The trace's entries the engine refused when they were recorded: replays
// skip them, and the benchmark names them.
inline QStringList failedWhenRecorded(const RecordedAction& a)
{
    QStringList failed;
    for (const data::TraceEntry& e : a.statements)
        if (e.failed) failed << e.original.simplified() + QStringLiteral(" -> ") + e.error;
    return failed;
}

// Runs the action's statements on `c` in order, with its transaction
// steps: a query is run and all its rows fetched, anything else (DML,
// blocks, commands) runs as a statement. The values are bound as recorded.
inline void replay(data::Connection& c, const RecordedAction& a, ReplayTally& tally)
{
    size_t mark = 0;
    std::vector<QVariant> row;
    const int n = static_cast<int>(a.statements.size());
    for (int i = 0; i <= n; ++i) {
        for (; mark < a.transactions.size() && a.transactions[mark].position == i; ++mark) {
            switch (a.transactions[mark].step) {
            case TransactionStep::Start: c.startTransaction(); break;
            case TransactionStep::Commit: c.commit(); break;
            case TransactionStep::Rollback: c.rollback(); break;
            }
        }
        if (i == n) break;
        const data::TraceEntry& e = a.statements[static_cast<size_t>(i)];
        if (e.failed) continue;
        data::Params params;
        for (const auto& [name, value] : e.bound) params.add(name, data::FieldType::Unknown, value);
        ++tally.statements;
        try {
            data::StatementLease st = c.acquire(e.original);
            if (st->returnsRows()) {
                st->execute(params);
                while (st->fetch(row)) ++tally.rowsFetched;
            } else {
                st.release();
                const qint64 rows = c.execSQL(e.original, params);
                if (rows != e.rowsAffected) {
                    ++tally.rowsDiffering;
                    const QString difference = QStringLiteral("%1 -> %2 rows, %3 when recorded")
                                                   .arg(e.original.simplified()).arg(rows).arg(e.rowsAffected);
                    if (!tally.differing.contains(difference)) tally.differing << difference;
                }
            }
        } catch (const Exception& ex) {
            ++tally.refused;
            const QString refusal = e.original.simplified() + QStringLiteral(" -> ") + ex.message();
            if (!tally.refusals.contains(refusal)) tally.refusals << refusal;
        }
    }
}

}  // namespace arven::bench
