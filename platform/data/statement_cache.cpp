#include "platform/data/statement_cache.h"

namespace arven::data {

std::unique_ptr<DriverStatement> StatementCache::take(const QString& text)
{
    auto found = byText_.find(text);
    if (found == byText_.end()) return nullptr;
    const Order::iterator entry = found->second.back();
    found->second.pop_back();
    if (found->second.empty()) byText_.erase(found);
    std::unique_ptr<DriverStatement> statement = std::move(entry->statement);
    idle_.erase(entry);
    return statement;
}

void StatementCache::put(const QString& text, std::unique_ptr<DriverStatement> statement)
{
    if (!statement || capacity_ == 0) return;
    std::unique_ptr<DriverStatement> evicted;
    if (idle_.size() >= capacity_) {
        // The oldest idle statement is the first of its text's list.
        const Order::iterator oldest = std::prev(idle_.end());
        auto sameText = byText_.find(oldest->text);
        sameText->second.erase(sameText->second.begin());
        if (sameText->second.empty()) byText_.erase(sameText);
        evicted = std::move(oldest->statement);
        idle_.erase(oldest);
    }
    idle_.push_front(Idle{text, std::move(statement)});
    byText_[text].push_back(idle_.begin());
    // `evicted` is destroyed last, with the cache already consistent: its
    // destructor may reach the engine.
}

void StatementCache::clear()
{
    // Emptied before the statements are destroyed, for the same reason.
    Order gone;
    gone.swap(idle_);
    byText_.clear();
}

}  // namespace arven::data
