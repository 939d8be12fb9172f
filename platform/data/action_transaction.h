#pragma once
// One operator action, one transaction: everything the action writes, the
// COMMITs of the routines and blocks it runs included (a transaction holds
// them, `driver.h`), is stored when the action ends well and undone when
// anything in it fails.
//
// An action started inside another one's transaction joins it: only the
// outermost owner commits or rolls back, so a rule can open its own action
// without asking who called it.
#include "platform/data/connection.h"

namespace arven::data {

class ActionTransaction {
public:
    explicit ActionTransaction(Connection& connection) : connection_(connection)
    {
        owner_ = !connection_.inTransaction();
        if (owner_) connection_.startTransaction();
    }
    ~ActionTransaction()
    {
        // Not committed: the action failed (or returned early); nothing of
        // it may stay. A rollback that fails here has nothing left to undo.
        if (owner_ && !done_) try {
                if (connection_.inTransaction()) connection_.rollback();
            } catch (...) {
            }
    }
    ActionTransaction(const ActionTransaction&) = delete;
    ActionTransaction& operator=(const ActionTransaction&) = delete;

    // Makes the action's work durable (the owner only); a joined action
    // leaves that to the transaction's owner.
    void commit()
    {
        if (owner_ && !done_) connection_.commit();
        done_ = true;
    }
    // Undoes the action now, where the caller goes on afterwards.
    void rollback()
    {
        if (owner_ && !done_ && connection_.inTransaction()) connection_.rollback();
        done_ = true;
    }
    bool owner() const { return owner_; }

private:
    Connection& connection_;
    bool owner_ = false;
    bool done_ = false;
};

}  // namespace arven::data
