/*
 * Builds menu items as actions whose OnClick runs under invoke when triggered, and popup menus
 * that add each new item to themselves and to a window, so its short-cut works while the menu is
 * closed.
 */
#include "platform/ui/menu.h"

#include "platform/ui/application.h"

namespace arven::ui {

MenuItem::MenuItem(QObject* parent, const QString& name, const QString& caption, const QKeySequence& shortcut)
    : QAction(parent)
{
    setObjectName(name);
    // A separator gets no text and no short-cut.
    if (caption == QLatin1String("-")) {
        setSeparator(true);
    } else {
        setText(caption);
        setShortcut(shortcut);
        // The short-cut acts only while its window is active.
        setShortcutContext(Qt::WindowShortcut);
    }
    connect(this, &QAction::triggered, this, [this] {
        if (OnClick)
            invoke(OnClick);
    });
}

void MenuItem::Click()
{
    // Called directly, not under invoke, so an error reaches the caller.
    if (OnClick)
        OnClick();
}

PopupMenu::PopupMenu(QWidget* parent, const QString& name) : QMenu(parent)
{
    setObjectName(name);
}

MenuItem* PopupMenu::addItem(QWidget* window, const QString& name, const QString& caption,
                             const QKeySequence& shortcut)
{
    auto* item = new MenuItem(window, name, caption, shortcut);
    addAction(item);
    // Only real items go to the window, since separators have no short-cut.
    if (!item->isSeparator())
        window->addAction(item);
    return item;
}

MenuItem* PopupMenu::item(const QString& name) const
{
    for (QAction* a : actions()) {
        if (a->objectName() == name)
            return qobject_cast<MenuItem*>(a);
    }
    return nullptr;
}

}  // namespace arven::ui
