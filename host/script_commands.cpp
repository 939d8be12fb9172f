/*
 * Carries out one script command on a window the way an operator would. It finds the named
 * component, checks that it is shown and enabled, then clicks it, types into it, presses a key,
 * focuses or double-clicks a grid row, edits a grid cell, posts or cancels the grid's dataset, or
 * picks a tab. runWindowCommand dispatches by command name, and isWindowCommand tells which names
 * it handles. Checks that fail throw ScriptError with a message naming the component, and dump
 * output goes to the given stream.
 */
#include "host/script_commands.h"

#include "host/script_error.h"
#include "host/script_keys.h"
#include "platform/data/client_dataset.h"
#include "platform/data/errors.h"
#include "platform/ui/application.h"
#include "platform/ui/dump.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace arven::host {

namespace {

// Keeps only the part after the last "::" for messages, so arven::ui::GridView becomes GridView.
QString classOf(const QObject* o)
{
    return QString::fromLatin1(o->metaObject()->className()).section(QStringLiteral("::"), -1);
}

// The window answers to its own object name before its children are searched; findChild searches
// at every depth and returns the first match.
QObject* component(ui::Form& window, const QString& name)
{
    if (window.objectName() == name) return &window;
    if (QObject* o = window.findChild<QObject*>(name)) return o;
    throw ScriptError{QStringLiteral("no component named \"%1\" in \"%2\"").arg(name, window.Caption())};
}

// The what text names the expected kind in the error, beside the class actually found.
template <class T>
T* componentAs(ui::Form& window, const QString& name, const char* what)
{
    QObject* o = component(window, name);
    if (auto* t = qobject_cast<T*>(o)) return t;
    throw ScriptError{QStringLiteral("%1 is a %2, not %3").arg(name, classOf(o), QLatin1String(what))};
}

// An operator can only reach what is on screen and enabled.
void requireUsable(QWidget* w)
{
    if (!w->isVisible()) throw ScriptError{QStringLiteral("%1 is hidden").arg(w->objectName())};
    if (!w->isEnabled()) throw ScriptError{QStringLiteral("%1 is disabled").arg(w->objectName())};
}

// Leaving a control runs its exit event once: a real focus change when it
// holds the focus, otherwise the event it would have received.
void leave(QWidget* w)
{
    // clearFocus already delivers the focus-out; sending another event here would run the exit
    // handler twice.
    if (w->hasFocus()) {
        w->clearFocus();
        return;
    }
    // A control without focus gets a focus-out with a tab reason instead, as if the operator had
    // tabbed away from it.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &out);
}

void click(ui::Form& window, const QString& name)
{
    QObject* o = component(window, name);
    // Buttons go through click(), which emits pressed, released and clicked as a mouse click
    // would. Actions have no widget to test, so their own visible and enabled flags are checked
    // before trigger().
    if (auto* b = qobject_cast<QAbstractButton*>(o)) {
        requireUsable(b);
        b->click();
    } else if (auto* a = qobject_cast<QAction*>(o)) {
        if (!a->isVisible()) throw ScriptError{QStringLiteral("%1 is hidden").arg(name)};
        if (!a->isEnabled()) throw ScriptError{QStringLiteral("%1 is disabled").arg(name)};
        a->trigger();
    } else {
        throw ScriptError{QStringLiteral("%1 is a %2, not a button or menu item").arg(name, classOf(o))};
    }
}

void typeText(ui::Form& window, const QString& name, const QString& value)
{
    QObject* o = component(window, name);
    // Editable combo boxes take the text as typed. Fixed ones need the exact item text, and the
    // error lists every item so the script can be corrected.
    if (auto* combo = qobject_cast<QComboBox*>(o)) {
        requireUsable(combo);
        combo->setFocus();
        if (combo->isEditable()) {
            combo->setEditText(value);
        } else {
            const int i = combo->findText(value);
            if (i < 0) {
                QStringList items;
                for (int k = 0; k < combo->count(); ++k) items << combo->itemText(k);
                throw ScriptError{QStringLiteral("%1 has no item \"%2\" (items: %3)").arg(name, value, items.join(QStringLiteral(", ")))};
            }
            combo->setCurrentIndex(i);
            // setCurrentIndex only reports an index change; activated is emitted by hand because
            // it is the signal a user's choice fires, so handlers connected to it run too.
            emit combo->activated(i);
        }
        leave(combo);
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (!edit) throw ScriptError{QStringLiteral("%1 is a %2, not an edit or combo box").arg(name, classOf(o))};
    requireUsable(edit);
    // This is checked here because setText still changes a read-only QLineEdit, which an operator
    // could not do.
    if (edit->isReadOnly()) throw ScriptError{QStringLiteral("%1 is read-only").arg(name)};
    edit->setFocus();
    edit->setText(value);
    leave(edit);
}

void pressKey(ui::Form& window, const QString& name, const QString& keyName)
{
    auto* w = componentAs<QWidget>(window, name, "a control");
    requireUsable(w);
    // An unknown key name is reported before focus or the active window changes.
    const auto key = scriptKeyNamed(keyName);
    if (!key) throw ScriptError{QStringLiteral("unknown key \"%1\"").arg(keyName)};
    // Window short-cuts only fire for the active window; there is no window
    // manager to make it so when running offscreen.
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    w->setFocus();
    // keyClick sends both press and release to the focused control, so key handlers and short-cuts
    // react as they would to a real key.
    QTest::keyClick(w, key->key, key->modifiers);
}

ui::GridView* grid(ui::Form& window, const QString& name)
{
    auto* g = componentAs<ui::GridView>(window, name, "a grid view");
    if (!g->isVisible()) throw ScriptError{QStringLiteral("%1 is hidden").arg(name)};
    return g;
}

int visibleColumn(ui::GridView& g)
{
    // Returns the first visible column, because a double click needs a cell that is drawn.
    for (size_t i = 0; i < g.columns().size(); ++i)
        if (g.columns()[i]->Visible()) return static_cast<int>(i);
    throw ScriptError{QStringLiteral("%1 shows no column").arg(g.objectName())};
}

int checkedRow(ui::GridView& g, const QString& number)
{
    // Script rows count from 1. Text that is not a number becomes 0 and fails the range check; for
    // example, "3" in a grid of 5 rows gives index 2.
    const int n = number.toInt();
    const int rows = static_cast<int>(g.viewRows().size());
    if (n < 1 || n > rows)
        throw ScriptError{QStringLiteral("row %1 is out of range: %2 has %3 row(s)").arg(number, g.objectName()).arg(rows)};
    return n - 1;
}

void focusRow(ui::Form& window, const QString& name, const QString& number)
{
    ui::GridView* g = grid(window, name);
    const int row = checkedRow(*g, number);
    ui::invoke([&] { g->setFocusedRowIndex(row); });
}

void doubleClickRow(ui::Form& window, const QString& name, const QString& number)
{
    ui::GridView* g = grid(window, name);
    const int row = checkedRow(*g, number);
    // scrollTo runs first so that visualRect gives the cell's place on screen. A cell still not
    // shown yields an invalid rectangle and is refused, rather than clicking somewhere else.
    const QModelIndex at = g->model()->index(row, visibleColumn(*g));
    g->scrollTo(at);
    const QRect cell = g->visualRect(at);
    if (!cell.isValid()) throw ScriptError{QStringLiteral("row %1 of %2 is not on screen").arg(number, name)};
    // The double click goes to the viewport, which is the widget that receives mouse events in an
    // item view, at the cell's centre.
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
}

// The value a column's editor stores for what the script gives; "" clears
// a lookup or text cell to null, as the operator emptying it would.
QVariant editorValue(const ui::GridColumn& col, const QString& value)
{
    // Check box and combo box columns pass even empty text on to valueForText; every other editor
    // treats it as null.
    if (value.isEmpty() && col.Editor() != ui::ColumnEditor::CheckBox && col.Editor() != ui::ColumnEditor::ComboBox)
        return QVariant();
    try {
        return col.valueForText(value);
    } catch (const Exception& e) {
        // Conversion failures from the data layer become ScriptError, so the script stops with the
        // column's own message.
        throw ScriptError{e.message()};
    }
}

void setField(ui::Form& window, const QString& name, const QString& field, const QString& value)
{
    ui::GridView* g = grid(window, name);
    // The column is looked up first by its dataset field and then by its own name, so a script may
    // use either.
    ui::GridColumn* col = g->columnByField(field);
    if (!col) col = g->column(field);
    if (!col) throw ScriptError{QStringLiteral("%1 has no column for %2").arg(name, field)};
    if (!col->Visible()) throw ScriptError{QStringLiteral("the column of %1 is hidden").arg(field)};
    // Both the grid's editing option and the column's read-only flag must allow the edit.
    if (!g->OptionsEditing() || col->ReadOnly()) throw ScriptError{QStringLiteral("%1 of %2 is not editable").arg(field, name)};
    const int row = g->FocusedRowIndex();
    if (row < 0) throw ScriptError{QStringLiteral("%1 has no focused row").arg(name)};
    int column = -1;
    // Finds the column's position by pointer identity; the model index below uses this position as
    // its column.
    for (size_t i = 0; i < g->columns().size(); ++i)
        if (g->columns()[i] == col) column = static_cast<int>(i);
    // For lookup combos, the drop-down handler runs before the value is converted and the close-up
    // handler after it is stored, as opening and closing the list would.
    if (col->Editor() == ui::ColumnEditor::LookupCombo && col->OnDropDown)
        ui::invoke([col] { col->OnDropDown(*col); });
    const QVariant stored = editorValue(*col, value);
    const QModelIndex at = g->model()->index(row, column);
    if (col->Editor() == ui::ColumnEditor::CheckBox) {
        // Only a value equal to the column's checked value checks the cell, and any other value
        // unchecks it. The model is given the check state, not the stored value.
        const bool checked = stored == col->CheckedValue();
        g->model()->setData(at, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    } else {
        g->model()->setData(at, stored, Qt::EditRole);
    }
    if (col->Editor() == ui::ColumnEditor::LookupCombo && col->OnCloseUp)
        ui::invoke([col] { col->OnCloseUp(*col); });
}

void finishEdit(ui::Form& window, const QString& name, bool post)
{
    ui::GridView* g = grid(window, name);
    data::ClientDataSet* ds = g->DataSet();
    if (!ds) throw ScriptError{QStringLiteral("%1 shows no dataset").arg(name)};
    ui::invoke([ds, post] {
        // Outside edit or insert there is nothing to post or cancel, so the command does nothing
        // instead of failing.
        if (ds->state() != data::DataSetState::Edit && ds->state() != data::DataSetState::Insert) return;
        if (post) ds->post();
        else ds->cancel();
    });
}

QString plain(QString caption)
{
    // Removes accelerator marks, so "&Detalhe" matches "Detalhe".
    return caption.remove(QLatin1Char('&'));
}

// `tab PAGE`, or `tab TABS PAGE` with the tab's caption, page name or number.
void selectTab(ui::Form& window, const QString& name, const QString& page)
{
    QObject* o = component(window, name);
    // pick tries the page as a 1-based number first, then as a caption or page name. So "2" picks
    // the second tab even when another tab is captioned "2".
    auto pick = [&](int count, auto textOf, auto nameOf) {
        bool number = false;
        const int n = page.toInt(&number);
        if (number && n >= 1 && n <= count) return n - 1;
        for (int i = 0; i < count; ++i)
            if (plain(textOf(i)) == plain(page) || nameOf(i) == page) return i;
        throw ScriptError{QStringLiteral("%1 has no tab \"%2\"").arg(name, page)};
    };
    QTabWidget* tabs = qobject_cast<QTabWidget*>(o);
    int index = -1;
    if (tabs) {
        if (page.isEmpty()) throw ScriptError{QStringLiteral("tab %1 needs the page").arg(name)};
        index = pick(tabs->count(), [tabs](int i) { return tabs->tabText(i); },
                     [tabs](int i) { return tabs->widget(i)->objectName(); });
    } else if (auto* bar = qobject_cast<QTabBar*>(o)) {
        if (page.isEmpty()) throw ScriptError{QStringLiteral("tab %1 needs the page").arg(name)};
        requireUsable(bar);
        // A bare tab bar has no page widgets, so only captions and numbers can match.
        index = pick(bar->count(), [bar](int i) { return bar->tabText(i); }, [](int) { return QString(); });
        if (!bar->isTabVisible(index) || !bar->isTabEnabled(index))
            throw ScriptError{QStringLiteral("the tab \"%1\" of %2 cannot be chosen").arg(page, name)};
        bar->setCurrentIndex(index);
        return;
    } else if (auto* w = qobject_cast<QWidget*>(o); w && qobject_cast<QStackedWidget*>(w->parent())
               && qobject_cast<QTabWidget*>(w->parent()->parent())) {
        // A page named directly sits inside the tab widget's stacked widget, so its grandparent is
        // the tab widget.
        tabs = static_cast<QTabWidget*>(w->parent()->parent());
        index = tabs->indexOf(w);
    } else {
        throw ScriptError{QStringLiteral("%1 is a %2, not a tab page").arg(name, classOf(o))};
    }
    requireUsable(tabs);
    // A hidden or disabled tab is refused because an operator could not choose it.
    if (!tabs->isTabVisible(index) || !tabs->isTabEnabled(index))
        throw ScriptError{QStringLiteral("the tab \"%1\" cannot be chosen").arg(plain(tabs->tabText(index)))};
    tabs->setCurrentIndex(index);
}

}  // namespace

bool isWindowCommand(const QString& name)
{
    // Must list exactly the names runWindowCommand handles; a name here without a branch there
    // reaches its final throw.
    static const QStringList names{QStringLiteral("click"), QStringLiteral("text"), QStringLiteral("key"),
                                   QStringLiteral("row"), QStringLiteral("dblclick"), QStringLiteral("set"),
                                   QStringLiteral("post"), QStringLiteral("cancel"), QStringLiteral("tab"),
                                   QStringLiteral("dump"), QStringLiteral("close")};
    return names.contains(name);
}

void runWindowCommand(ui::Form& window, const ScriptCommand& c, QTextStream& out)
{
    // Arguments are indexed without checks, so each command must arrive with its full argument
    // count; only the page of tab is optional, through value().
    const QStringList& a = c.args;
    if (c.name == QLatin1String("click")) click(window, a[0]);
    else if (c.name == QLatin1String("text")) typeText(window, a[0], a[1]);
    else if (c.name == QLatin1String("key")) pressKey(window, a[0], a[1]);
    else if (c.name == QLatin1String("row")) focusRow(window, a[0], a[1]);
    else if (c.name == QLatin1String("dblclick")) doubleClickRow(window, a[0], a[1]);
    else if (c.name == QLatin1String("set")) setField(window, a[0], a[1], a[2]);
    else if (c.name == QLatin1String("post")) finishEdit(window, a[0], true);
    else if (c.name == QLatin1String("cancel")) finishEdit(window, a[0], false);
    else if (c.name == QLatin1String("tab")) selectTab(window, a[0], a.value(1));
    else if (c.name == QLatin1String("dump")) {
        if (a.isEmpty()) out << ui::dumpWindow(window);
        else out << ui::dumpWindow(*componentAs<QWidget>(window, a[0], "a control"));
    } else if (c.name == QLatin1String("close")) window.close();
    else throw ScriptError{QStringLiteral("%1 is not a window command").arg(c.name)};
    // Flushing after every command puts dump output out before whatever a later command prints or
    // fails with.
    out.flush();
}

}  // namespace arven::host
