/*
 * Builds the browse-window shell and keeps its buttons in step with the list. The constructor adds
 * the toolbar buttons and a popup menu whose items click those buttons. It also creates the chain
 * Main_QRY, Main_DSP, Main_CDS, Main_DTS on the given connection, owning each link through a
 * unique_ptr and publishing raw pointers to them. FormShow reads the server's insert, update and
 * delete restrictions and only then opens Main_CDS. AtualizaBotoes sets the enabled states and
 * runs again after every open, post and delete of the list.
 */
#include "forms/entry_grid_form.h"

#include "forms/reconcile_error_dialog.h"
#include "forms/single_form.h"
#include "platform/ui/application.h"

namespace arven {

TCF_EntryGrid7::TCF_EntryGrid7(data::Connection* connection, QWidget* owner)
    : TCF_Global_Form7(owner), connection_(connection)
{
    setCaption(QStringLiteral("CF_EntryGrid7"));

    B_Novo = addToolButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Cria um novo registro"),
                           QStringLiteral("novo"));
    B_Altera = addToolButton(QStringLiteral("B_Altera"), QStringLiteral("&Altera"),
                             QStringLiteral("Altera o registro corrente"), QStringLiteral("altera"));
    // btnIgnorado starts hidden and AtualizaBotoes never changes it, so it stays hidden unless a
    // descendant shows it.
    btnIgnorado = addToolButton(QStringLiteral("btnIgnorado"), QStringLiteral("&Ignorado"),
                                QStringLiteral("Exclui o registro corrente"), QStringLiteral("exclui"));
    btnIgnorado->setVisible(false);
    B_Exclui = addToolButton(QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"),
                             QStringLiteral("Exclui o registro corrente"), QStringLiteral("exclui"));
    Template_Separator2 = addToolSeparator(QStringLiteral("Template_Separator2"));
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"),
                               QStringLiteral("Localiza um registro"), QStringLiteral("localiza"));
    B_Print = addToolButton(QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                            QStringLiteral("Imprime relatório de conferência"), QStringLiteral("imprime"));
    Template_Separator3 = addToolSeparator(QStringLiteral("Template_Separator3"));
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                           QStringLiteral("sair"));
    // Only Print and Sair get a handler here; Novo, Altera, Exclui and Localiza have no OnClick
    // set in this constructor.
    B_Print->OnClick = [this] { B_PrintClick(); };
    B_Sair->OnClick = [this] { B_SairClick(); };

    Main_PopupMenu = new ui::PopupMenu(this, QStringLiteral("Main_PopupMenu"));
    // Adds one item to Main_PopupMenu owned by this window; leaving out the key gives an item with
    // no shortcut.
    auto item = [this](const char* name, const QString& caption, const QKeySequence& key = {}) {
        return Main_PopupMenu->addItem(this, QString::fromLatin1(name), caption, key);
    };
    Novo1 = item("Novo1", QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Altera1 = item("Altera1", QStringLiteral("&Altera"), QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = item("Exclui1", QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    N3 = item("N3", QStringLiteral("-"));
    Localizar = item("Localizar", QStringLiteral("Localizar"), QKeySequence(Qt::Key_F9));
    Localizar->setIcon(QIcon(QStringLiteral(":/forms/icons/localiza.xpm")));
    LimparFiltro = item("LimparFiltro", QStringLiteral("Limpar Filtro"), QKeySequence(Qt::Key_F10));
    LimparFiltro->setIcon(QIcon(QStringLiteral(":/forms/icons/limpar.xpm")));
    N1 = item("N1", QStringLiteral("-"));
    Imprime1 = item("Imprime1", QStringLiteral("&Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    N2 = item("N2", QStringLiteral("-"));
    Sair1 = item("Sair1", QStringLiteral("&Sair"), QKeySequence(Qt::CTRL | Qt::Key_F4));
    // Localizar and LimparFiltro are not given a click handler here.
    Novo1->OnClick = [this] { Novo1Click(); };
    Altera1->OnClick = [this] { Altera1Click(); };
    Exclui1->OnClick = [this] { Exclui1Click(); };
    Imprime1->OnClick = [this] { Imprime1Click(); };
    Sair1->OnClick = [this] { Sair1Click(); };
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { Main_PopupMenu->popup(mapToGlobal(at)); });

    qry_ = std::make_unique<data::Query>(connection_, QStringLiteral("Main_QRY"));
    dsp_ = std::make_unique<data::Provider>(qry_.get(), QStringLiteral("Main_DSP"));
    // With WhereKeyOnly, written changes find their row by the fields flagged as key on Main_QRY,
    // so those flags decide which row an update or delete reaches.
    dsp_->setUpdateMode(data::UpdateMode::WhereKeyOnly);
    cds_ = std::make_unique<data::ClientDataSet>(QStringLiteral("Main_CDS"));
    cds_->setProvider(dsp_.get());
    dts_ = std::make_unique<data::DataSource>(cds_.get(), QStringLiteral("Main_DTS"));
    Main_QRY = qry_.get();
    Main_DSP = dsp_.get();
    Main_CDS = cds_.get();
    Main_DTS = dts_.get();
    // Opening, posting or deleting can turn the list from empty to non-empty or back, so each of
    // them refreshes the buttons.
    Main_CDS->afterOpen = [this](data::ClientDataSet&) { Main_CDSAfterOpen(); };
    Main_CDS->afterPost = [this](data::ClientDataSet&) { Main_CDSAfterPost(); };
    Main_CDS->afterDelete = [this](data::ClientDataSet&) { Main_CDSAfterDelete(); };
    Main_CDS->onReconcileError = [this](data::ClientDataSet& ds, data::ReconcileError& e, data::UpdateKind kind,
                                        data::ReconcileAction& action) {
        Main_CDSReconcileError(ds, e, kind, action);
    };
    PrintGrid = new ui::GridPrinter(this, QStringLiteral("PrintGrid"));
}

// After this body the unique_ptr members are destroyed in reverse order of declaration: dts_, then
// cds_, dsp_ and qry_, so each link goes before the one it reads from.
TCF_EntryGrid7::~TCF_EntryGrid7()
{
    // A failing close must not escape a destructor.
    try {
        Main_CDS->close();
    } catch (...) {
    }
    // The grids bound to Main_DTS go before the list chain does.
    releaseControls();
}

void TCF_EntryGrid7::FormCreate()
{
    TCF_Global_Form7::FormCreate();
    // bindFilterPanel's result decides whether the find entry is offered; LimparFiltro then copies
    // Localizar's visibility so the two show or hide together.
    Localizar->setVisible(bindFilterPanel(*this, *Localizar, *LimparFiltro));
    LimparFiltro->setVisible(Localizar->isVisible());
}

void TCF_EntryGrid7::FormShow()
{
    TCF_Global_Form7::FormShow();
    // Pending UI events are handled first, so the window can paint before the server round-trips
    // below.
    ui::ProcessMessages();
    {
        // Session restrictions kept by the server; null means none.
        data::Query q(connection_);
        q.setSQL(QStringList{
            QStringLiteral("SELECT NVL(ARVEN.PKG_ARVEN.GET_NO_INSERT, 0) AS NO_INSERT,"),
            QStringLiteral("       NVL(ARVEN.PKG_ARVEN.GET_NO_UPDATE, 0) AS NO_UPDATE,"),
            QStringLiteral("       NVL(ARVEN.PKG_ARVEN.GET_NO_DELETE, 0) AS NO_DELETE"),
            QStringLiteral("  FROM DUAL"),
        });
        q.open();
        // NVL turns a null restriction into 0, so only an exact 1 switches a restriction on. For
        // example, NO_DELETE 1 disables delete, while 0 or null leaves it allowed.
        NO_Insert_ = q.fieldByName(QStringLiteral("NO_INSERT")).asFloat() == 1;
        NO_Update_ = q.fieldByName(QStringLiteral("NO_UPDATE")).asFloat() == 1;
        NO_Delete_ = q.fieldByName(QStringLiteral("NO_DELETE")).asFloat() == 1;
    }
    // The flags are read before the open, so the refresh fired by afterOpen already sees them.
    Main_CDS->open();
    AtualizaBotoes();
}

// Novo depends only on the insert restriction, not on rows. Altera and Print need a current row,
// and Exclui needs a row and no delete restriction. Example: an open, empty list with NO_DELETE 0
// leaves Novo enabled and Altera, Exclui and Print disabled.
void TCF_EntryGrid7::AtualizaBotoes()
{
    B_Novo->setEnabled(!NO_Insert_);
    // An inactive list counts as having no row.
    const bool hasRecord = Main_CDS->active() && !Main_CDS->isEmpty();
    // A hidden button keeps the state it had.
    if (!B_Altera->isHidden())
        B_Altera->setEnabled(hasRecord);
    if (!B_Exclui->isHidden())
        B_Exclui->setEnabled(hasRecord && !NO_Delete_);
    if (!B_Print->isHidden())
        B_Print->setEnabled(hasRecord);
    // The menu items copy the buttons' final states, so a hidden button's kept state also decides
    // its menu item.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

void TCF_EntryGrid7::Main_CDSAfterOpen()
{
    AtualizaBotoes();
}

void TCF_EntryGrid7::Main_CDSAfterPost()
{
    AtualizaBotoes();
}

void TCF_EntryGrid7::Main_CDSAfterDelete()
{
    AtualizaBotoes();
}

void TCF_EntryGrid7::Main_CDSReconcileError(data::ClientDataSet& DataSet, data::ReconcileError& E,
                                            data::UpdateKind UpdateKind, data::ReconcileAction& Action)
{
    // The operator's answer in the dialog becomes the action the dataset takes for the refused
    // row.
    Action = TrataErroReconciliacao(DataSet, UpdateKind, E);
}

void TCF_EntryGrid7::B_SairClick()
{
    Close();
}

void TCF_EntryGrid7::B_PrintClick()
{
    PrintGrid->Preview();
}

// Each menu handler clicks its button, so the button's OnClick, set here or by a descendant, does
// the work.
void TCF_EntryGrid7::Novo1Click()
{
    B_Novo->Click();
}

void TCF_EntryGrid7::Altera1Click()
{
    B_Altera->Click();
}

void TCF_EntryGrid7::Exclui1Click()
{
    B_Exclui->Click();
}

void TCF_EntryGrid7::Imprime1Click()
{
    B_Print->Click();
}

void TCF_EntryGrid7::Sair1Click()
{
    B_Sair->Click();
}

}  // namespace arven
