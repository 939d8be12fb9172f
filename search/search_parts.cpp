// The word-search fields, toolbar strip and context menus of the global and
// multi-select search dialogs.
#include "search/search_parts.h"

#include "search/search_predicate.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace arven {

// Maiúsculas takes precedence over Minúsculas. With Idêntico or nothing checked, the text stays as
// typed.
LetterCase SearchFields::letterCase() const
{
    if (RadioMaiuscula->isChecked())
        return LetterCase::Upper;
    if (RadioMinuscula->isChecked())
        return LetterCase::Lower;
    return LetterCase::AsTyped;
}

SearchFields addSearchFields(ui::Panel* panel)
{
    SearchFields f{};
    auto* row = new QHBoxLayout(panel);
    f.ComboBox1 = new ui::ComboBox(panel, QStringLiteral("ComboBox1"));
    f.ComboBox2 = new ui::ComboBox(panel, QStringLiteral("ComboBox2"));
    // The items keep searchOperators' order, so the 1-based position 3 selects "Contendo", as
    // TParametrosPesquisa's DefaultOperator expects. ComboBox1 gets no items here.
    f.ComboBox2->addItems(searchOperators());
    f.Word_Search = new ui::Edit(panel, QStringLiteral("Word_Search"));
    f.RadioMaiuscula = new ui::RadioButton(panel, QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
    f.RadioMinuscula = new ui::RadioButton(panel, QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
    f.RadioIdentico = new ui::RadioButton(panel, QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));
    // Selected at start, so letterCase() returns Upper until the operator picks another case.
    f.RadioMaiuscula->setChecked(true);
    auto* fields = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    // Stretch factors 2 and 1 give the column list two thirds of the row's spare width and the
    // operator list one third.
    top->addWidget(f.ComboBox1, 2);
    top->addWidget(f.ComboBox2, 1);
    fields->addLayout(top);
    fields->addWidget(f.Word_Search);
    // The fields column takes all the spare width. The radio column is added without stretch, so
    // it stays at its natural width.
    row->addLayout(fields, 1);
    auto* radios = new QVBoxLayout;
    radios->setSpacing(0);
    radios->addWidget(f.RadioMaiuscula);
    radios->addWidget(f.RadioMinuscula);
    radios->addWidget(f.RadioIdentico);
    row->addLayout(radios);
    return f;
}

SearchToolBar addSearchToolBar(QWidget* window)
{
    SearchToolBar t{};
    t.Panel_ToolBar = new ui::Panel(window, QStringLiteral("Panel_ToolBar"));
    t.Panel_ToolBar->setColor(Qt::white);
    // The strip's fixed 37 pixels hold the stretching button row and the bevel underneath it.
    t.Panel_ToolBar->setFixedHeight(37);
    auto* strip = new QVBoxLayout(t.Panel_ToolBar);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    t.Panel_TopToolBar = new ui::Panel(t.Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    t.Panel_TopToolBar->setColor(Qt::white);
    auto* top = new QHBoxLayout(t.Panel_TopToolBar);
    top->setContentsMargins(2, 2, 2, 2);
    t.ToolBar2 = new ui::Panel(t.Panel_TopToolBar, QStringLiteral("ToolBar2"));
    t.ToolBar2->setColor(Qt::white);
    auto* tb = new QHBoxLayout(t.ToolBar2);
    tb->setContentsMargins(0, 0, 0, 0);
    tb->setSpacing(0);
    t.B_OK = new ui::SpeedButton(t.ToolBar2, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    t.B_Cancela = new ui::SpeedButton(t.ToolBar2, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    t.ToolButton2 = new ui::Bevel(t.ToolBar2, QStringLiteral("ToolButton2"));
    t.Panel2 = new ui::Panel(t.ToolBar2, QStringLiteral("Panel2"));
    t.B_Localiza = new ui::SpeedButton(t.ToolBar2, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                       QStringLiteral("Localiza um registro"));
    t.B_Tabela = new ui::SpeedButton(t.ToolBar2, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"));
    t.B_Localiza->setEnabled(false);
    t.B_Tabela->setVisible(false);
    // The list order is the left-to-right order. Speed buttons get 70 x 26, and the bevel and the
    // panel become 4-pixel spacers. Hidden widgets take no room in a Qt layout and spacing is 0,
    // so with Tabela hidden the visible row measures 70 + 70 + 4 + 4 + 70 = 218 pixels.
    for (QWidget* w : std::initializer_list<QWidget*>{t.B_OK, t.B_Cancela, t.ToolButton2, t.Panel2, t.B_Localiza,
                                                      t.B_Tabela}) {
        if (auto* b = qobject_cast<ui::SpeedButton*>(w))
            b->setFixedSize(70, 26);
        else
            w->setFixedWidth(4);
        tb->addWidget(w);
    }
    // The trailing stretch keeps the buttons packed at the left when the window is wider.
    tb->addStretch(1);
    top->addWidget(t.ToolBar2, 1);
    strip->addWidget(t.Panel_TopToolBar, 1);
    t.Bevel_Panel = new ui::Bevel(t.Panel_ToolBar, QStringLiteral("Bevel_Panel"));
    strip->addWidget(t.Bevel_Panel);
    return t;
}

SearchMenus addSearchMenus(ui::Form* window, ui::Edit* wordSearch)
{
    SearchMenus m{};
    m.PopupMenu1 = new ui::PopupMenu(window, QStringLiteral("PopupMenu1"));
    m.Pesquisar1 = m.PopupMenu1->addItem(window, QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"));
    m.N1 = m.PopupMenu1->addItem(window, QStringLiteral("N1"), QStringLiteral("-"));
    m.OK1 = m.PopupMenu1->addItem(window, QStringLiteral("OK1"), QStringLiteral("OK"));
    m.Cancela1 = m.PopupMenu1->addItem(window, QStringLiteral("Cancela1"), QStringLiteral("Cancela"));
    m.PopupMenu2 = new ui::PopupMenu(wordSearch, QStringLiteral("PopupMenu2"));
    m.Localizar1 = m.PopupMenu2->addItem(wordSearch, QStringLiteral("Localizar1"), QStringLiteral("Localizar"));
    // OK1 and Localizar1 both show Return; searchDialogKey tells them apart by which widget has
    // focus.
    for (auto [item, key] : {std::pair{m.Pesquisar1, Qt::Key_F3}, std::pair{m.OK1, Qt::Key_Return},
                             std::pair{m.Cancela1, Qt::Key_Escape}, std::pair{m.Localizar1, Qt::Key_Return}}) {
        item->setShortcut(QKeySequence(key));
        item->setShortcutContext(Qt::WidgetShortcut);
    }
    // Qt reports the request in widget coordinates, so each handler maps the point to the screen
    // before popping up its menu.
    window->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(window, &QWidget::customContextMenuRequested, window,
                     [window, menu = m.PopupMenu1](const QPoint& at) { menu->popup(window->mapToGlobal(at)); });
    wordSearch->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(wordSearch, &QWidget::customContextMenuRequested, wordSearch,
                     [wordSearch, menu = m.PopupMenu2](const QPoint& at) { menu->popup(wordSearch->mapToGlobal(at)); });
    return m;
}

bool searchDialogKey(QKeyEvent* event, const ui::Form& window, const SearchMenus& menus, ui::Edit* wordSearch)
{
    // Every key in the switch is reported as handled, even F3 when Pesquisar1 is disabled, so the
    // caller treats those keys as consumed.
    switch (event->key()) {
    case Qt::Key_F3:
        if (menus.Pesquisar1->isEnabled())
            menus.Pesquisar1->Click();
        return true;
    case Qt::Key_Return:
    // The keypad Enter behaves like Return.
    case Qt::Key_Enter:
        // Only focus on the edit itself counts. With focus on any other control, Enter confirms
        // the dialog.
        if (window.focusWidget() == wordSearch)
            menus.Localizar1->Click();
        else
            menus.OK1->Click();
        return true;
    case Qt::Key_Escape:
        menus.Cancela1->Click();
        return true;
    default:
        return false;
    }
}

}  // namespace arven
