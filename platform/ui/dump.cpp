/*
 * Walks a window's object tree depth first and writes one line per named object: its name, its
 * class without the namespace, its text, and whether it is visible and enabled. Unnamed objects
 * and Qt's own qt_ objects get no line but are still walked into. A grid view prints its captions
 * and rows, and the walk stops there.
 */
#include "platform/ui/dump.h"

#include "platform/ui/grid_view.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTextStream>

namespace arven::ui {

namespace {

QString className(const QObject* o)
{
    // Keeps the part after the last ::, so arven::ui::Edit becomes Edit; a class name without ::
    // stays whole.
    return QString::fromLatin1(o->metaObject()->className()).section(QStringLiteral("::"), -1);
}

QString textOf(const QObject* o)
{
    // The button test comes first, so it also covers check boxes and radio buttons. A top-level
    // window that matches none of the earlier classes shows its title.
    if (auto* b = qobject_cast<const QAbstractButton*>(o))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(o))
        return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(o))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(o))
        return c->currentText();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(o))  // a memo: its lines on one line
        return m->toPlainText().replace(QLatin1Char('\n'), QStringLiteral(" | "));
    if (auto* g = qobject_cast<const QGroupBox*>(o))
        return g->title();
    // A tab widget with no tabs has index -1 and shows no text.
    if (auto* t = qobject_cast<const QTabWidget*>(o))
        return t->currentIndex() >= 0 ? t->tabText(t->currentIndex()) : QString();
    if (auto* p = qobject_cast<const QProgressBar*>(o))
        return QString::number(p->value());
    if (auto* a = qobject_cast<const QAction*>(o))
        return a->isSeparator() ? QStringLiteral("-") : a->text();
    if (auto* w = qobject_cast<const QWidget*>(o); w && w->isWindow())
        return w->windowTitle();
    return {};
}

void dumpObject(const QObject* o, const QWidget& window, QTextStream& out)
{
    const QString name = o->objectName();
    if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) {
        bool visible = true, enabled = true;
        if (auto* w = qobject_cast<const QWidget*>(o)) {
            // isHidden reads the widget's own flag, so a control inside a hidden parent still
            // counts as visible unless it was hidden itself.
            visible = !w->isHidden();
            // isEnabledTo reports a control as disabled when it or any parent up to the window is
            // disabled. The window has no such ancestor, so it uses isEnabled.
            enabled = w == &window ? w->isEnabled() : w->isEnabledTo(&window);
        } else if (auto* a = qobject_cast<const QAction*>(o)) {
            visible = a->isVisible();
            enabled = a->isEnabled();
        }
        out << name << ": " << className(o) << " \"" << textOf(o) << "\"" << (visible ? " visible" : " hidden")
            << (enabled ? " enabled" : " disabled") << "\n";
        if (auto* g = qobject_cast<const GridView*>(o)) {
            out << "  | " << g->visibleCaptions().join(QStringLiteral(" | ")) << "\n";
            for (const QStringList& row : g->viewRows())
                out << "  | " << row.join(QStringLiteral(" | ")) << "\n";
        }
    }
    // Grid internals (header, viewport, editors) are the grid's own business.
    if (qobject_cast<const GridView*>(o))
        return;
    for (const QObject* child : o->children())
        dumpObject(child, window, out);
}

}  // namespace

QString dumpWindow(const QWidget& window)
{
    QString text;
    QTextStream out(&text);
    dumpObject(&window, window, out);
    return text;
}

}  // namespace arven::ui
