// The lot list's layout: its toolbar, the filter panel with the company and
// the slaughter date, and the lot grid.
#include "eartag/lot_list_window.h"

#include "eartag/grid_styles.h"
#include "platform/ui/application.h"
#include "session/global_library.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace arven {

namespace {

// Marks a toolbar button red: the font colour is set, and every "#000080" in the button's
// stylesheet is replaced with "#FF0000" (QString::replace changes all occurrences), so the
// stylesheet does not override the new colour with the old code.
void paintRed(ui::SpeedButton* b)
{
    b->setFontColor(Qt::red);
    b->setStyleSheet(b->styleSheet().replace(QStringLiteral("#000080"), QStringLiteral("#FF0000")));
}

}  // namespace

// Takes over the inherited B_Altera (captioned "&Detalhe") and B_Localiza buttons, appends a
// separator and three own buttons, hides the inherited new, delete and print buttons with a
// separator, and ties each click to its member handler.
void TF_ManutencaoBrincos::createToolBar()
{
    B_Altera->setCaption(QStringLiteral("&Detalhe"));
    ToolButton1 = addToolSeparator(QStringLiteral("ToolButton1"));
    b_historicoReorganizacao =
        addToolButton(QStringLiteral("b_historicoReorganizacao"), QStringLiteral("&Histórico"),
                      QStringLiteral("Lista os Históricos de Reorganização das Sequências"), QStringLiteral("localiza"));
    b_Reorganizar = addToolButton(QStringLiteral("b_Reorganizar"), QStringLiteral("&Reorganizar Sequência de Abate"),
                                  QStringLiteral("Reorganizar Sequencia de Abate"), QStringLiteral("altera"));
    b_Reorganizar->setFixedWidth(195);
    // Both sequence buttons are painted red after their fixed width is set; painting only touches
    // colours, so the order of these two calls does not matter.
    paintRed(b_Reorganizar);
    b_DesfazerReorganizacao =
        addToolButton(QStringLiteral("b_DesfazerReorganizacao"), QStringLiteral("D&esfazer Reorganização Sequência"),
                      QStringLiteral("Desfaz a Reorganização da Sequencia de Abate"), QStringLiteral("exclui"));
    b_DesfazerReorganizacao->setFixedWidth(220);
    paintRed(b_DesfazerReorganizacao);
    // Hidden rather than deleted, so the buttons and separator still exist for the base form; the
    // operator just cannot reach them from the toolbar.
    B_Novo->setVisible(false);
    B_Exclui->setVisible(false);
    B_Print->setVisible(false);
    Template_Separator3->setVisible(false);

    // Each lambda captures this and only forwards to the member handler, so the handlers stay
    // callable on their own.
    B_Altera->OnClick = [this] { B_AlteraClick(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    b_Reorganizar->OnClick = [this] { b_ReorganizarClick(); };
    b_DesfazerReorganizacao->OnClick = [this] { b_DesfazerReorganizacaoClick(); };
    b_historicoReorganizacao->OnClick = [this] { b_historicoReorganizacaoClick(); };
}

// The constructor calls this after createDatasets. It builds a fixed 50-pixel panel whose search
// works on Main_CDS, with the search cache and its messages turned off, and its parameter hook
// forwarded to Panel1Param.
void TF_ManutencaoBrincos::createFilterPanel()
{
    Panel1 = new TavFiltro(this, QStringLiteral("Panel1"));
    Panel1->setFixedHeight(50);
    Panel1->PalvorinOptions().setMainTable(Main_CDS);
    Panel1->PalvorinOptions().setSearchChace(false);
    Panel1->PalvorinOptions().setMsgNotFound(QStringLiteral("<...>"));
    Panel1->PalvorinOptions().setShowMessage(false);
    Panel1->OnParam = [this](QObject* sender) { Panel1Param(sender); };
    Label1 = new ui::Label(Panel1, QStringLiteral("Label1"), QStringLiteral("Empresa"));
    // Absolute positions: labels at y 5, inputs at y 22. The company box spans x 8 to 368 (8 +
    // 360), and the date column starts at 380, which leaves a 12-pixel gap.
    Label1->setGeometry(8, 5, 120, 16);
    DBLookupComboBoxEmpresa = new TDBLookupComboBox(Panel1, QStringLiteral("DBLookupComboBoxEmpresa"));
    DBLookupComboBoxEmpresa->setGeometry(8, 22, 360, 22);
    // The company box lists ds_Empresa with the fields CODIGO_EMPRESA and RAZAO_SOCIAL.
    DBLookupComboBoxEmpresa->setListSource(ds_Empresa, QStringLiteral("CODIGO_EMPRESA"),
                                           QStringLiteral("RAZAO_SOCIAL"));
    Label2 = new ui::Label(Panel1, QStringLiteral("Label2"), QStringLiteral("Data do Abate"));
    Label2->setGeometry(380, 5, 120, 16);
    cxDateEditDataAbate = new ui::DateEdit(Panel1, QStringLiteral("cxDateEditDataAbate"));
    cxDateEditDataAbate->setGeometry(380, 22, 100, 22);
    // The date is handled when the editor loses focus, not on every keystroke or change.
    cxDateEditDataAbate->OnExit = [this] { cxDateEditDataAbateExit(); };
    // Added without stretch, so the panel keeps its fixed height and the grid added later takes
    // the rest.
    clientLayout()->addWidget(Panel1);
}

// Puts a grid bound to Main_DTS inside a zero-margin panel and gives it four columns. Every column
// is read-only, and editing, inserting and deleting are turned off, so a double click, which calls
// the handler, is the only row action. The grid also becomes PrintGrid's current link.
void TF_ManutencaoBrincos::createGrid()
{
    cds_brincos = new ui::Panel(this, QStringLiteral("cds_brincos"));
    auto* gridLayout = new QVBoxLayout(cds_brincos);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    cds_brincosDBTableView1 = new ui::GridView(cds_brincos, QStringLiteral("cds_brincosDBTableView1"));
    gridLayout->addWidget(cds_brincosDBTableView1);
    cds_brincosDBTableView1->setDataSource(Main_DTS);
    cds_brincosDBTableView1SEQUENCIA = cds_brincosDBTableView1->addColumn(
        QStringLiteral("cds_brincosDBTableView1SEQUENCIA"), QStringLiteral("SEQUENCIA"), QStringLiteral("Sequência"), 100);
    cds_brincosDBTableView1PECUARISTA = cds_brincosDBTableView1->addColumn(
        QStringLiteral("cds_brincosDBTableView1PECUARISTA"), QStringLiteral("PECUARISTA"), QStringLiteral("Pecuarista"), 318);
    cds_brincosDBTableView1PROPRIEDADE_RURAL = cds_brincosDBTableView1->addColumn(
        QStringLiteral("cds_brincosDBTableView1PROPRIEDADE_RURAL"), QStringLiteral("PROPRIEDADE_RURAL"),
        QStringLiteral("Propriedade Rural"), 281);
    cds_brincosDBTableView1ID_ORDEM_COMPRA_GADO = cds_brincosDBTableView1->addColumn(
        QStringLiteral("cds_brincosDBTableView1ID_ORDEM_COMPRA_GADO"), QStringLiteral("ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("OC"), 81);
    // Covers all four columns added above, which share centred headers and read-only cells.
    for (ui::GridColumn* col : cds_brincosDBTableView1->columns()) {
        col->setHeaderAlignment(Qt::AlignCenter);
        col->setReadOnly(true);
    }
    cds_brincosDBTableView1->setOptionsEditing(false);
    cds_brincosDBTableView1->setOptionsInserting(false);
    cds_brincosDBTableView1->setOptionsDeleting(false);
    cds_brincosDBTableView1->setOptionsAutoWidth(true);
    cds_brincosDBTableView1->OnDblClick = [this] { cds_brincosDBTableView1DblClick(); };
    // Stretch 1 gives the grid all the height the toolbar and the 50-pixel filter panel leave.
    clientLayout()->addWidget(cds_brincos, 1);
    PrintGrid->setCurrentLink(cds_brincosDBTableView1);
}

// The base FormCreate runs first; the grid style is applied only when Global_Library exists, and
// otherwise the grid keeps its default look.
void TF_ManutencaoBrincos::FormCreate()
{
    TCF_EntryGrid7::FormCreate();
    if (Global_Library) applyGridStyleSheet(*cds_brincosDBTableView1, Global_Library->Default);
}

void TF_ManutencaoBrincos::arrangeToolBar()
{
    // Left to right as the operator expects them; each starts where the one
    // before ends (the 1-pixel white strip puts the first separator at 1).
    auto* bar = static_cast<QHBoxLayout*>(ToolBar1->layout());
    // The static_cast assumes the toolbar's layout is a QHBoxLayout.
    const QList<QWidget*> order{Panel_Separator_1, Template_Separator1, B_Altera,
                                B_Localiza, Template_Separator2, B_Sair,
                                ToolButton1, b_historicoReorganizacao, b_Reorganizar,
                                b_DesfazerReorganizacao};
    // All ten are removed first so that the indexes used below are not shifted by one of them
    // still sitting further along. Inserting at 0 to 9 then puts them first, in this order (for
    // example B_Sair at 5 and ToolButton1 at 6). Widgets not listed keep their relative order
    // after them.
    for (QWidget* w : order) bar->removeWidget(w);
    int at = 0;
    for (QWidget* w : order) bar->insertWidget(at++, w);
}

}  // namespace arven
