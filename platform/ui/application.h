#pragma once
// The application object's services: processing pending window messages,
// the hourglass cursor, the beep, and the one place that shows an exception
// which reached the event loop (an EAbort shows nothing).
#include <QString>
#include <functional>
#include <exception>
#include <utility>

class QApplication;

namespace arven::ui {

// The title of the application's own boxes (ShowMessage, uncaught errors).
QString applicationTitle();
void setApplicationTitle(const QString& title);

// Lets pending window messages (paints, posted events) be processed.
void ProcessMessages();
// The system beep.
void Beep();
// Replaces what Beep does (tests count beeps); returns the previous one.
// An empty function restores the system beep.
std::function<void()> setBeepHook(std::function<void()> hook);

// Shows the hourglass while alive; nests.
class HourglassCursor {
public:
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

// Shows an exception as the event loop would: an EAbort shows nothing; any
// other error shows its message (a database error the server's message,
// unchanged) once, in an error box.
void showException(std::exception_ptr e);

// Runs an event handler for the event loop: whatever it raises is shown
// here and never travels into Qt.
template <class F>
void invoke(F&& handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (...) {
        showException(std::current_exception());
    }
}

// The process's QApplication, created (for tools and tests) when none exists.
QApplication* ensureApplication();

}  // namespace arven::ui
