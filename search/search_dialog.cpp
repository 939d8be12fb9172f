/*
 * Builds the skeleton shared by the search dialogs and handles the actions they answer alike. The
 * constructor wires the statement chain, stacks the toolbar strip in a margin-free vertical
 * layout, fills Panel1 with the word-search fields without placing it, and attaches the context
 * menus. Key presses go to searchDialogKey with the stored menus. Double-clicks and menu items
 * work by clicking the toolbar buttons, so OK, Cancel and search each end in one button handler.
 */
#include "search/search_dialog.h"

#include <QVBoxLayout>

namespace arven {

SearchDialog::SearchDialog(const QString& name, QWidget* owner)
    : ui::Form(owner),
      query(nullptr, QStringLiteral("query")),
      dspMain(&query, QStringLiteral("dspMain")),
      cdsMain(QStringLiteral("cdsMain")),
      DataSource1(&cdsMain, QStringLiteral("DataSource1"))
{
    setObjectName(name);
    setCaption(QStringLiteral("Pesquisa "));
    cdsMain.setProvider(&dspMain);

    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);

    const SearchToolBar bar = addSearchToolBar(this);
    Panel_ToolBar = bar.Panel_ToolBar;
    Bevel_Panel = bar.Bevel_Panel;
    Panel_TopToolBar = bar.Panel_TopToolBar;
    ToolBar2 = bar.ToolBar2;
    B_OK = bar.B_OK;
    B_Cancela = bar.B_Cancela;
    ToolButton2 = bar.ToolButton2;
    Panel2 = bar.Panel2;
    B_Localiza = bar.B_Localiza;
    B_Tabela = bar.B_Tabela;
    root_->addWidget(Panel_ToolBar);

    Panel1 = new ui::Panel(this, QStringLiteral("Panel1"));
    Panel1->setFixedHeight(54);
    fields_ = addSearchFields(Panel1);
    ComboBox1 = fields_.ComboBox1;
    ComboBox2 = fields_.ComboBox2;
    Word_Search = fields_.Word_Search;
    RadioMaiuscula = fields_.RadioMaiuscula;
    RadioMinuscula = fields_.RadioMinuscula;
    RadioIdentico = fields_.RadioIdentico;

    menus_ = addSearchMenus(this, Word_Search);
    PopupMenu1 = menus_.PopupMenu1;
    Pesquisar1 = menus_.Pesquisar1;
    N1 = menus_.N1;
    OK1 = menus_.OK1;
    Cancela1 = menus_.Cancela1;
    PopupMenu2 = menus_.PopupMenu2;
    Localizar1 = menus_.Localizar1;
}

SearchDialog::~SearchDialog()
{
    // The controls go before the statement chain they show.
    releaseControls();
}

bool SearchDialog::FormKeyPress(QKeyEvent* event)
{
    return searchDialogKey(event, *this, menus_, Word_Search);
}

void SearchDialog::B_OKClick() { setModalResult(ui::mrOk); }
void SearchDialog::B_CancelaClick() { setModalResult(ui::mrCancel); }
void SearchDialog::DBGrid1DblClick() { B_OK->Click(); }
void SearchDialog::OK1Click() { B_OK->Click(); }
void SearchDialog::Cancela1Click() { B_Cancela->Click(); }
void SearchDialog::Pesquisar1Click() { B_Localiza->Click(); }

void SearchDialog::Word_SearchChange()
{
    // Keeps Localizar in step with the value edit: it is disabled while the edit is empty, which
    // is also how the toolbar creates it.
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

}  // namespace arven
