#pragma once
// The idle prepared statements of one connection, by their original text,
// so that each text is translated and prepared once. Used by the connection
// for the statements its users send, and by each driver for the statements
// its session runs on behalf of routines and blocks.
//
// The policy, the same wherever a statement is cached:
// - A statement is either borrowed (take() handed it out; its borrower owns
//   it) or idle (put() handed it back). Only idle statements are in the
//   cache and count towards its capacity: a borrowed statement is never
//   evicted, and two borrowers never share one (a query nested in another
//   with the same text gets a statement of its own).
// - A statement handed back when the cache is full evicts the idle
//   statement handed back longest ago (least recently used), so the texts a
//   session keeps running stay prepared while a stream of one-off texts
//   (search dialogs' dynamic statements) only ever costs the oldest slot.
// - An evicted statement is destroyed at once, and with it what it holds on
//   the engine (SQLite's prepared statements; on PostgreSQL its server-side
//   prepared statements, at most a few per text, freed by DEALLOCATE). So a
//   session holds on the engine at most the statements of `capacity` idle
//   texts plus those borrowed at the moment.
// - Taking a text with several idle statements returns the most recently
//   handed back one.
#include "platform/data/driver.h"

#include <QString>

#include <cstddef>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace arven::data {

class StatementCache {
public:
    // The statements a driver's session runs for routines and blocks.
    static constexpr size_t kSessionCapacity = 256;
    // The statements a connection's users send (windows, datasets, tools).
    static constexpr size_t kConnectionCapacity = 512;

    explicit StatementCache(size_t capacity) : capacity_(capacity) {}
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // Hands out an idle statement for `text`, or null when there is none.
    std::unique_ptr<DriverStatement> take(const QString& text);
    // Keeps `statement` (already reset) as an idle statement for `text`.
    void put(const QString& text, std::unique_ptr<DriverStatement> statement);
    // Destroys every idle statement.
    void clear();

    size_t size() const { return idle_.size(); }
    size_t capacity() const { return capacity_; }

private:
    struct Idle {
        QString text;
        std::unique_ptr<DriverStatement> statement;
    };
    using Order = std::list<Idle>;  // most recently handed back first

    size_t capacity_;
    Order idle_;
    // Per text, its idle statements in the order they were handed back.
    std::unordered_map<QString, std::vector<Order::iterator>> byText_;
};

}  // namespace arven::data
