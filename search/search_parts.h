#pragma once
// The pieces the global and multi-select search dialogs build alike: the
// word-search fields (column, operator, value, letter case), the toolbar
// strip with its buttons, and the two context menus with their keys.
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui/speed_button.h"
#include "search/search_statement.h"

class QKeyEvent;

namespace arven {

struct SearchFields {
    ui::ComboBox* ComboBox1;
    ui::ComboBox* ComboBox2;
    ui::Edit* Word_Search;
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;

    LetterCase letterCase() const;
};
// The fields, laid out inside `panel`; "&Maiúsculas" selected.
SearchFields addSearchFields(ui::Panel* panel);

struct SearchToolBar {
    ui::Panel* Panel_ToolBar;
    ui::Bevel* Bevel_Panel;
    ui::Panel* Panel_TopToolBar;
    ui::Panel* ToolBar2;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::Bevel* ToolButton2;
    ui::Panel* Panel2;
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* B_Tabela;
};
// The white strip of the base windows (height 37, buttons 70 x 26);
// "&Localizar" disabled and "&Tabela" hidden.
SearchToolBar addSearchToolBar(QWidget* window);

struct SearchMenus {
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* N1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar1;
};
// PopupMenu1 on the window (F3, Enter, Esc) and PopupMenu2 on the value
// edit (Enter); the window's key handling acts on the keys
// (searchDialogKey), the items show them.
SearchMenus addSearchMenus(ui::Form* window, ui::Edit* wordSearch);

// The keys of a search dialog: F3 searches when Pesquisar1 is enabled,
// Enter in the value edit runs Localizar1, Enter elsewhere OK1, Esc
// Cancela1. True when the key was one of them.
bool searchDialogKey(QKeyEvent* event, const ui::Form& window, const SearchMenus& menus, ui::Edit* wordSearch);

}  // namespace arven
