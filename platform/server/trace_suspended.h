#pragma once
// Hashes and new passwords travel as bound values: while they do, the
// connection's trace (whatever its caller installed) is set aside.
#include "platform/data/connection.h"

namespace arven::server::detail {

class TraceSuspended {
public:
    explicit TraceSuspended(data::Connection& c) : c_(c), previous_(c.setTraceHook({})) {}
    ~TraceSuspended() { c_.setTraceHook(std::move(previous_)); }
    TraceSuspended(const TraceSuspended&) = delete;
    TraceSuspended& operator=(const TraceSuspended&) = delete;

private:
    data::Connection& c_;
    data::TraceHook previous_;
};

}  // namespace arven::server::detail
