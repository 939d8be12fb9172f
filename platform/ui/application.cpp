/*
 * Process-wide UI services: the title for the application's own boxes, a beep that can be
 * replaced, the wait cursor, the one place that turns an exception into an error box, and a
 * QApplication made on demand. The title and the beep hook are global state shared by every
 * caller. showException reaches the screen only through dialogService, so a replaced dialog
 * service also receives these boxes.
 */
#include "platform/ui/application.h"

#include "platform/data/errors.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QCursor>

namespace arven::ui {

namespace {
// Empty until setApplicationTitle; once set it takes the place of the Qt application name.
QString g_title;
}

QString applicationTitle()
{
    if (!g_title.isEmpty())
        return g_title;
    const QString name = QCoreApplication::applicationName();
    // With no title set and no application name, the boxes read "Arven".
    return name.isEmpty() ? QStringLiteral("Arven") : name;
}

void setApplicationTitle(const QString& title)
{
    g_title = title;
}

void ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace {
// A function-local static, built on first use, so the hook exists before any caller reaches it.
std::function<void()>& beepHook()
{
    static std::function<void()> hook;
    return hook;
}
}  // namespace

void Beep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

std::function<void()> setBeepHook(std::function<void()> hook)
{
    // The old hook is moved out before the new one is stored, so the caller can put it back later.
    auto previous = std::move(beepHook());
    beepHook() = std::move(hook);
    return previous;
}

HourglassCursor::HourglassCursor()
{
    // Qt keeps override cursors on a stack, so nested HourglassCursor objects each push one and
    // pop one.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

HourglassCursor::~HourglassCursor()
{
    QApplication::restoreOverrideCursor();
}

void showException(std::exception_ptr e)
{
    QString message;
    try {
        // Rethrowing lets the catch clauses sort the exception; EAbort comes before the general
        // Exception clause so that it shows nothing.
        std::rethrow_exception(e);
    } catch (const EAbort&) {
        return;
    } catch (const Exception& ex) {
        message = ex.message();
    } catch (const std::exception& ex) {
        message = QString::fromLocal8Bit(ex.what());
    } catch (...) {
        message = QStringLiteral("Erro desconhecido");
    }
    DialogRequest r;
    r.kind = DialogKind::Exception;
    r.type = DialogType::Error;
    r.text = message;
    r.caption = applicationTitle();
    r.buttons = mbOK;
    r.flags = MB_OK | MB_ICONERROR;
    try {
        dialogService().show(r);
    } catch (...) {
        // A failing dialog service must not take the event loop down.
    }
}

QApplication* ensureApplication()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    // argc and argv are static because QApplication keeps references to them for its whole life;
    // the application is made once and never deleted.
    static int argc = 1;
    static char name[] = "arven";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

}  // namespace arven::ui
