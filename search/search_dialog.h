#pragma once
// What the global and the multi-select search dialogs are built of alike:
// the toolbar strip, the word-search panel (Panel1) with its fields, the two
// context menus, and the statement chain query -> dspMain -> cdsMain ->
// DataSource1. Each dialog adds its grid, lays Panel1 where it wants it and
// connects its own handlers.
#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "platform/data/provider.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui/speed_button.h"
#include "search/search_parts.h"

class QVBoxLayout;

namespace arven {

class SearchDialog : public ui::Form {
    Q_OBJECT

public:
    // Handlers both dialogs answer alike.
    void B_OKClick();
    void B_CancelaClick();
    void OK1Click();
    void Cancela1Click();
    void Pesquisar1Click();
    void Word_SearchChange();
    void DBGrid1DblClick();

    // Components.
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
    ui::Panel* Panel1;
    ui::ComboBox* ComboBox1;
    ui::ComboBox* ComboBox2;
    ui::Edit* Word_Search;
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* N1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar1;

    data::Query query;
    data::Provider dspMain;
    data::ClientDataSet cdsMain;
    data::DataSource DataSource1;

protected:
    // Builds the toolbar strip (already in root_), Panel1 with its fields
    // (not yet laid out: each dialog places it) and the menus.
    SearchDialog(const QString& name, QWidget* owner);
    ~SearchDialog() override;

    bool FormKeyPress(QKeyEvent* event) override;

    QVBoxLayout* root_;
    SearchFields fields_;
    SearchMenus menus_;
};

}  // namespace arven
