/*
 * Keeps the process-wide clock pointer; setLocalClock swaps it and returns null when the real
 * clock was in place.
 */
#include "platform/os/clock.h"

namespace arven::os {

namespace {
const Clock kReal;
const Clock* current = &kReal;
}  // namespace

const Clock& localClock() { return *current; }

const Clock* setLocalClock(const Clock* clock)
{
    const Clock* old = current == &kReal ? nullptr : current;
    current = clock ? clock : &kReal;
    return old;
}

}  // namespace arven::os
