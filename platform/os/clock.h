#pragma once
// The workstation's local clock. Replaceable, so tests can set the time
// (the clock check against the server, today's log file).
#include <QDateTime>

namespace arven::os {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
};

const Clock& localClock();
// Installs `clock` (not owned) and returns the previous one; null restores the real one.
const Clock* setLocalClock(const Clock* clock);

// A clock that stays where a test puts it.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime t = {}) : t_(std::move(t)) {}
    QDateTime now() const override { return t_; }
    void set(const QDateTime& t) { t_ = t; }

private:
    QDateTime t_;
};

}  // namespace arven::os
