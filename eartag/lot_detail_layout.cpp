// The detail window's controls: toolbar, header, the animals grid with its
// button column, the anomaly and occurrence tabs; and the part of the layout
// that follows the operator's permissions.
#include "eartag/lot_detail_window.h"

#include "components/data_control.h"
#include "eartag/detail_item_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace arven {

namespace {

// Shared by the toolbar button's font, the header's data labels and the gauge's bar, so those
// three stay the same colour.
const QColor kNavy(0x00, 0x00, 0x80);

// Creates a 32 by 32 flat button with its icon taken from ":/forms/icons/<glyph>.xpm" and appends
// it to the panel's existing layout. The panel must already have a layout, as buttonColumn gives
// it. Buttons stack top to bottom in the order they are created.
ui::SpeedButton* sideButton(QWidget* panel, const QString& name, const QString& hint, const QString& glyph)
{
    auto* b = new ui::SpeedButton(panel, name, QString(), hint);
    b->setGlyph(QIcon(QStringLiteral(":/forms/icons/%1.xpm").arg(glyph)));
    b->setAutoRaise(true);
    b->setFixedSize(32, 32);
    panel->layout()->addWidget(b);
    return b;
}

// The 38 pixel width holds a 32 pixel sideButton plus the 2 pixel margin on each side, which makes
// 36, with 2 pixels to spare.
ui::Panel* buttonColumn(QWidget* parent, const QString& name)
{
    auto* p = new ui::Panel(parent, name);
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(2);
    p->setFixedWidth(38);
    return p;
}

// Font and palette are copied, changed and set back whole. WindowText is the role a label draws
// its text with.
void navyBold(QLabel* l)
{
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, kNavy);
    l->setPalette(pal);
}

// A grid filling its panel.
ui::GridView* gridIn(ui::Panel* panel, const QString& name, data::DataSource* source)
{
    // The panel gets its own zero-margin layout here so the grid fills it edge to edge. Call this
    // once per panel, since the panel would otherwise already have a layout.
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    auto* g = new ui::GridView(panel, name);
    l->addWidget(g);
    g->setDataSource(source);
    return g;
}

}  // namespace

void TF_ManutencaoBrincosDetalhe::buildLayout()
{
    // Starting size only. applyPermissions later sets the width to 1000 or 910 and keeps this
    // height.
    resize(990, 615);

    // --- toolbar ---
    B_CarregarGRF = addToolButton(QStringLiteral("B_CarregarGRF"), QStringLiteral("&Carregar GRF"),
                                  QStringLiteral("Carregar GRF"), QStringLiteral("imprime"));
    // The navy text matches the header labels.
    B_CarregarGRF->setFontColor(kNavy);
    // The handler reads the session company's classification layout and opens the graphics upload
    // window modally.
    B_CarregarGRF->OnClick = [this] { B_CarregarGRFClick(); };

    // --- header: the lot chosen in the lot list ---
    Panel3 = new ui::Panel(this, QStringLiteral("Panel3"));
    // 72 pixels hold the three 16 pixel rows at y 4, 22 and 40, which end at 56, and the hidden
    // edit at y 46, which is 20 high and ends at 66.
    Panel3->setFixedHeight(72);
    // Captions are right-aligned in a 110 pixel box starting at x 4, so their text ends at 114,
    // just left of the data texts at x 120.
    auto caption = [this](const QString& name, const QString& text, int y) {
        auto* l = new ui::Label(Panel3, name, text);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(4, y, 110, 16);
        return l;
    };
    // Data texts are where showHeader writes the lot's sequence, farmer and farm.
    auto dataText = [this](const QString& name, int y) {
        auto* l = new ui::Label(Panel3, name);
        l->setGeometry(120, y, 560, 16);
        navyBold(l);
        return l;
    };
    // Rows are 18 pixels apart: 16 for the text plus a 2 pixel gap.
    lblSequencia = caption(QStringLiteral("lblSequencia"), QStringLiteral("Sequência:"), 4);
    lblPecuarista = caption(QStringLiteral("lblPecuarista"), QStringLiteral("Pecuarista:"), 22);
    lblPropriedadeRural = caption(QStringLiteral("lblPropriedadeRural"), QStringLiteral("Propriedade Rural:"), 40);
    DBTextSequencia = dataText(QStringLiteral("DBTextSequencia"), 4);
    DBTextPecuarista = dataText(QStringLiteral("DBTextPecuarista"), 22);
    DBTextPropriedadeRural = dataText(QStringLiteral("DBTextPropriedadeRural"), 40);
    lblEtiquetas = new ui::Label(Panel3, QStringLiteral("lblEtiquetas"), QStringLiteral("Gerando Etiquetas"));
    lblEtiquetas->setGeometry(700, 4, 200, 16);
    // The label and gauge start hidden, and nothing in this layout shows them.
    lblEtiquetas->setVisible(false);
    Gauge1 = new ui::Gauge(Panel3, QStringLiteral("Gauge1"));
    Gauge1->setGeometry(700, 22, 270, 18);
    Gauge1->setForeColor(kNavy);
    Gauge1->setVisible(false);
    // Receives the reason code of the anomaly lookup; enabled only while it runs.
    Edit1 = new ui::Edit(Panel3, QStringLiteral("Edit1"));
    Edit1->setText(QStringLiteral("."));
    Edit1->setGeometry(700, 46, 30, 20);
    Edit1->setVisible(false);
    Edit1->setEnabled(false);
    avDataControl1 = new TavDataControl(this, QStringLiteral("avDataControl1"));
    // The lambda captures this, so ds_Brincos and lot_ are read each time a detail item window is
    // built, not when the factory is set. It therefore sees the lot as readLot last left it.
    avDataControl1->setFormDetail([this] { return std::make_unique<TF_ManutencaoBrincosDetalheItem>(ds_Brincos, lot_); });
    clientLayout()->addWidget(Panel3);

    // --- the animals ---
    GroupBox1 = new QGroupBox(QStringLiteral("Sequência de Abate"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // The group has a fixed height, and the tabs below take whatever height the window has left.
    GroupBox1->setFixedHeight(362);
    auto* gbLayout = new QHBoxLayout(GroupBox1);
    gbLayout->setContentsMargins(4, 4, 4, 4);
    cxGridGTA = new ui::Panel(GroupBox1, QStringLiteral("cxGridGTA"));
    DTVGta = gridIn(cxGridGTA, QStringLiteral("DTVGta"), ds_Brincos);
    // Stretch 1 gives the grid all the width beside the fixed button column.
    gbLayout->addWidget(cxGridGTA, 1);
    Panel2 = buttonColumn(GroupBox1, QStringLiteral("Panel2"));
    b_Exclui = sideButton(Panel2, QStringLiteral("b_Exclui"), QStringLiteral("Exclui DIA do Lote."), QStringLiteral("exclui"));
    b_SelecionarTodos = sideButton(Panel2, QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"),
                                   QStringLiteral("altera"));
    b_DesmarcarTodos = sideButton(Panel2, QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"),
                                  QStringLiteral("limpar"));
    b_InverterSelecao = sideButton(Panel2, QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"),
                                   QStringLiteral("localiza"));
    b_Imprime = sideButton(Panel2, QStringLiteral("b_Imprime"), QStringLiteral("Imprime Etiquetas."), QStringLiteral("imprime"));
    b_AdiantaSeq = sideButton(Panel2, QStringLiteral("b_AdiantaSeq"),
                              QStringLiteral("Adianta Ordem de Abate do Lote Selecinado"), QStringLiteral("novo"));
    b_RetardaSeq = sideButton(Panel2, QStringLiteral("b_RetardaSeq"),
                              QStringLiteral("Retarda a Sequência de Abate do Lote Selecionado"), QStringLiteral("sair"));
    // The stretch after the last button keeps the buttons packed at the top. The cast holds
    // because buttonColumn gave the panel a QVBoxLayout.
    static_cast<QVBoxLayout*>(Panel2->layout())->addStretch(1);
    gbLayout->addWidget(Panel2);
    clientLayout()->addWidget(GroupBox1);

    // Columns in order; every header centred.
    auto col = [this](const char* name, const char* field, const QString& captionText, int width) {
        return DTVGta->addColumn(QString::fromLatin1(name), QString::fromLatin1(field), captionText, width);
    };
    // The columns appear in the order they are added here.
    cbEtiquetas = col("cbEtiquetas", "ETIQUETA", QString(), 31);
    cbEtiquetas->setCheckBox(1, 0);
    cbEtiquetas->setAlignment(Qt::AlignCenter);
    // The marks column can be neither sorted nor filtered.
    cbEtiquetas->setSortable(false);
    cbEtiquetas->setFilterable(false);
    DTVGtaSEQUENCIA_ABATE = col("DTVGtaSEQUENCIA_ABATE", "SEQUENCIA_ABATE", QStringLiteral("Seq."), 49);
    DTVGtaSEQUENCIA_ABATE->setReadOnly(true);
    DTVGtaNUMERO_DIA = col("DTVGtaNUMERO_DIA", "NUMERO_DIA", QStringLiteral("Número DIA"), 123);
    DTVGtaNUMERO_DIA->setLookupCombo(ds_Dia, QStringLiteral("NUMERO_DIA"), QStringLiteral("NUMERO_DIA"));
    // Each time the list drops down, RefreshChoiceLists queries ds_Dia and ds_NumeroBrinco again
    // for the animal that is current then, so the choices follow the row being edited.
    DTVGtaNUMERO_DIA->OnDropDown = [this](ui::GridColumn&) { DTVGtaNUMERO_DIAPropertiesInitPopup(); };
    DTVGtaNUMERO_BRINCO = col("DTVGtaNUMERO_BRINCO", "NUMERO_BRINCO", QStringLiteral("Brinco"), 124);
    // The ear tag list uses NUMERO_DIA both as its key and as the text it shows.
    DTVGtaNUMERO_BRINCO->setLookupCombo(ds_NumeroBrinco, QStringLiteral("NUMERO_DIA"), QStringLiteral("NUMERO_DIA"));
    DTVGtaNUMERO_BRINCO->OnDropDown = [this](ui::GridColumn&) { DTVGtaNUMERO_BRINCOPropertiesInitPopup(); };
    grdTipificacaoA = col("grdTipificacaoA", "ID_TIPIFICACAO", QStringLiteral("Destino Banda A"), 133);
    // FormShow hides the B column and renames the A column "Destino" when the lot list company
    // does not use band disqualification.
    grdTipificacaoB = col("grdTipificacaoB", "ID_TIPIFICACAO_B", QStringLiteral("Destino Banda B"), 140);
    grdTipificacaoA->setLookupCombo(DsTipificacao, QStringLiteral("ID_TIPIFICACAO_GADO"),
                                    QStringLiteral("DESCRICAO_TIPIFICACAO"));
    grdTipificacaoB->setLookupCombo(DsTipificacaoB, QStringLiteral("ID_TIPIFICACAO_GADO"),
                                    QStringLiteral("DESCRICAO_TIPIFICACAO"));
    for (ui::GridColumn* c : {grdTipificacaoA, grdTipificacaoB}) {
        c->ListColumnCaption = QStringLiteral("Descrição");
        c->ImmediatePost = true;
    }
    DTVGtaSITUACAO = col("DTVGtaSITUACAO", "SITUACAO", QStringLiteral("Situação"), 91);
    DTVGtaSITUACAO->setReadOnly(true);
    DTVGtaID_LOTE_ABATE = col("DTVGtaID_LOTE_ABATE", "ID_LOTE_ABATE", QString(), 64);
    DTVGtaID_ORDEM_COMPRA_GADO = col("DTVGtaID_ORDEM_COMPRA_GADO", "ID_ORDEM_COMPRA_GADO", QString(), 64);
    DTVGtaID_REGISTRO_ABATE = col("DTVGtaID_REGISTRO_ABATE", "ID_REGISTRO_ABATE", QString(), 64);
    // The id columns stay bound to their fields but are never shown.
    for (ui::GridColumn* c : {DTVGtaID_LOTE_ABATE, DTVGtaID_ORDEM_COMPRA_GADO, DTVGtaID_REGISTRO_ABATE})
        c->setVisible(false);
    DTVGtaColumn1 = col("DTVGtaColumn1", "SEXO", QStringLiteral("Sexo"), 42);
    DTVGtaColumn1->setComboBox({QStringLiteral("M"), QStringLiteral("F")});
    DTVGtaColumn2 = col("DTVGtaColumn2", "ID_IDADE", QStringLiteral("Idade"), 116);
    DTVGtaColumn2->setLookupCombo(dsIdade, QStringLiteral("ID_IDADE"), QStringLiteral("DESCRICAO"));
    DTVGtaColumn2->ListColumnCaption = QStringLiteral("Descrição");
    DTVGtaColumn2->OnCloseUp = [this](ui::GridColumn&) { DTVGtaColumn2PropertiesCloseUp(); };
    DTVGtaID_RACA = col("DTVGtaID_RACA", "ID_RACA", QStringLiteral("Raça"), 107);
    DTVGtaID_RACA->setLookupCombo(DS_Raca, QStringLiteral("ID_RACA"), QStringLiteral("DESCRICAO"));
    DTVGtaID_RACA->ListColumnCaption = QStringLiteral("Descrição");
    DTVGtaCRACHA = col("DTVGtaCRACHA", "CRACHA", QString(), 64);
    DTVGtaCRACHA->setVisible(false);
    // This runs after the last column is added, so it also covers the hidden columns. A column
    // added below it would keep its default header alignment.
    for (ui::GridColumn* c : DTVGta->columns()) c->setHeaderAlignment(Qt::AlignCenter);
    DTVGta->setOptionsAutoWidth(true);
    // Inserting stays off. applyPermissions later replaces the deleting flag set below with the
    // operator's permissions.
    DTVGta->setOptionsInserting(false);
    DTVGta->setOptionsDeleting(false);

    // --- the tabs ---
    PageControl1 = new ui::PageControl(this, QStringLiteral("PageControl1"));
    // As the first page, the anomalies tab is the one FormShow makes active.
    tabAnomalias = PageControl1->addPage(QStringLiteral("tabAnomalias"), QStringLiteral("Anomalias"));
    {
        auto* l = new QHBoxLayout(tabAnomalias);
        l->setContentsMargins(2, 2, 2, 2);
        cxGrid1 = new ui::Panel(tabAnomalias, QStringLiteral("cxGrid1"));
        // The grid follows ds_HistoricoAnomalia, which reloadAnomalies reopens for each current
        // animal.
        cxGrid1DBTableView1 = gridIn(cxGrid1, QStringLiteral("cxGrid1DBTableView1"), ds_HistoricoAnomalia);
        l->addWidget(cxGrid1, 1);
        ui::GridView& g = *cxGrid1DBTableView1;
        // FormShow shows this column only when the lot list company has REBAIXAMENTO_PROCEDENCIA
        // set to 1.
        cxGrid1DBTableView1PontoControle = g.addColumn(QStringLiteral("cxGrid1DBTableView1PontoControle"),
                                                       QStringLiteral("PONTO_CONTROLE"), QStringLiteral("Ponto Controle"), 120);
        cxGrid1DBTableView1PontoControle->setLookupCombo(dsPontoControle, QStringLiteral("PONTO_CONTROLE"),
                                                         QStringLiteral("DESCRICAO"));
        cxGrid1DBTableView1PontoControle->ListColumnCaption = QStringLiteral("Descrição");
        cxGrid1DBTableView1PontoControle->ImmediatePost = true;
        grdBanda = g.addColumn(QStringLiteral("grdBanda"), QStringLiteral("BANDA"), QStringLiteral("Banda"), 60);
        // When band disqualification is on, FormShow shows this column and moves the current cell
        // onto it, keeping the current row or row 0.
        grdBanda->setComboBox({QStringLiteral("AB"), QStringLiteral("A"), QStringLiteral("B")});
        cxGrid1DBTableView1Column1 = g.addColumn(QStringLiteral("cxGrid1DBTableView1Column1"),
                                                 QStringLiteral("MOTIVO_DESCLASSIFICACAO"),
                                                 QStringLiteral("Motivo Desclassificação"), 200);
        // The cell gets an edit button, but no handler is attached in this layout.
        cxGrid1DBTableView1Column1->setButtonEdit();
        cxGrid1DBTableView1Column2 = g.addColumn(QStringLiteral("cxGrid1DBTableView1Column2"),
                                                 QStringLiteral("RESULTADO_CLASSIFICACAO"),
                                                 QStringLiteral("Resultado Desclassificação"), 160);
        cxGrid1DBTableView1Column2->setReadOnly(true);
        cxGrid1DBTableView1Column3 = g.addColumn(QStringLiteral("cxGrid1DBTableView1Column3"),
                                                 QStringLiteral("PROCEDENCIA"), QStringLiteral("Procedência"), 200);
        cxGrid1DBTableView1Column3->setReadOnly(true);
        g.setOptionsAutoWidth(true);
        // Cells are typed into only while a row is open: the list does not
        // start an edit by itself.
        g.setOptionsEditing(true);
        Panel4 = buttonColumn(tabAnomalias, QStringLiteral("Panel4"));
        b_adicionaAnomalia = sideButton(Panel4, QStringLiteral("b_adicionaAnomalia"), QStringLiteral("Incluir Anomalia"),
                                        QStringLiteral("novo"));
        // The hint says this button saves the anomaly.
        SpeedButton1 = sideButton(Panel4, QStringLiteral("SpeedButton1"), QStringLiteral("Gravar Anomalia"),
                                  QStringLiteral("altera"));
        b_excluiAnomalia = sideButton(Panel4, QStringLiteral("b_excluiAnomalia"), QStringLiteral("Excluir Anomalia"),
                                      QStringLiteral("exclui"));
        static_cast<QVBoxLayout*>(Panel4->layout())->addStretch(1);
        l->addWidget(Panel4);
    }
    // FormShow hides this page unless UTILIZA_APONTAMENTO_OCORRENCIA is 1. Switching to it reopens
    // cds_Ocorrencia and cds_OcorrenciaQualidade.
    tabOcorrencias = PageControl1->addPage(QStringLiteral("tabOcorrencias"), QStringLiteral("Ocorrências Qualidade"));
    {
        auto* l = new QHBoxLayout(tabOcorrencias);
        l->setContentsMargins(2, 2, 2, 2);
        cxGridOcorrenciaQualidade = new ui::Panel(tabOcorrencias, QStringLiteral("cxGridOcorrenciaQualidade"));
        OcorrenciaQualidadeDBTV = gridIn(cxGridOcorrenciaQualidade, QStringLiteral("OcorrenciaQualidadeDBTV"),
                                         ds_OcorrenciaQualidade);
        l->addWidget(cxGridOcorrenciaQualidade, 1);
        ui::GridView& g = *OcorrenciaQualidadeDBTV;
        // These three id columns get no caption or width because they are hidden. The insert
        // handler fills the row id from a sequence and ID_REGISTRO_ABATE from the current animal.
        OcorrenciaQualidadeDBTVID_REGISTRO_ABATE_OCORRENCIA =
            g.addColumn(QStringLiteral("OcorrenciaQualidadeDBTVID_REGISTRO_ABATE_OCORRENCIA"),
                        QStringLiteral("ID_REGISTRO_ABATE_OCORRENCIA"));
        OcorrenciaQualidadeDBTVID_REGISTRO_ABATE = g.addColumn(
            QStringLiteral("OcorrenciaQualidadeDBTVID_REGISTRO_ABATE"), QStringLiteral("ID_REGISTRO_ABATE"));
        OcorrenciaQualidadeDBTVID_OCORRENCIA_QUALIDADE = g.addColumn(
            QStringLiteral("OcorrenciaQualidadeDBTVID_OCORRENCIA_QUALIDADE"), QStringLiteral("ID_OCORRENCIA_QUALIDADE"));
        for (ui::GridColumn* c : {OcorrenciaQualidadeDBTVID_REGISTRO_ABATE_OCORRENCIA,
                                  OcorrenciaQualidadeDBTVID_REGISTRO_ABATE, OcorrenciaQualidadeDBTVID_OCORRENCIA_QUALIDADE})
            c->setVisible(false);
        OcorrenciaQualidadeDBTVBANDA = g.addColumn(QStringLiteral("OcorrenciaQualidadeDBTVBANDA"), QStringLiteral("BANDA"),
                                                   QStringLiteral("Banda"), 80);
        // The band choices are listed here in the order A, B, AB, not in the anomaly tab's order
        // AB, A, B.
        OcorrenciaQualidadeDBTVBANDA->setComboBox({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("AB")});
        // The visible column edits the same ID_OCORRENCIA_QUALIDADE field as the hidden one above,
        // but it shows the code looked up in ds_Ocorrencia.
        OcorrenciaQualidadeDBTVCODIGO = g.addColumn(QStringLiteral("OcorrenciaQualidadeDBTVCODIGO"),
                                                    QStringLiteral("ID_OCORRENCIA_QUALIDADE"),
                                                    QStringLiteral("Ocorrência"), 200);
        OcorrenciaQualidadeDBTVCODIGO->setLookupCombo(ds_Ocorrencia, QStringLiteral("ID_OCORRENCIA_QUALIDADE"),
                                                      QStringLiteral("CODIGO"));
        OcorrenciaQualidadeDBTVCODIGO->ListColumnCaption = QStringLiteral("Código");
        g.setOptionsAutoWidth(true);
        g.setOptionsEditing(true);
        // The three buttons here get their click handlers in wireOccurrences.
        Panel5 = buttonColumn(tabOcorrencias, QStringLiteral("Panel5"));
        btnInserirOcorrencias = sideButton(Panel5, QStringLiteral("btnInserirOcorrencias"),
                                           QStringLiteral("Incluir Ocorrências"), QStringLiteral("novo"));
        btnSalvarOcorrencia = sideButton(Panel5, QStringLiteral("btnSalvarOcorrencia"),
                                         QStringLiteral("Gravar Ocorrência Qualidade"), QStringLiteral("altera"));
        btnExcluirOcorrencias = sideButton(Panel5, QStringLiteral("btnExcluirOcorrencias"),
                                           QStringLiteral("Excluir Ocorrências"), QStringLiteral("exclui"));
        static_cast<QVBoxLayout*>(Panel5->layout())->addStretch(1);
        l->addWidget(Panel5);
    }
    // Stretch 1 gives the tabs the height left under the fixed header and animals group.
    clientLayout()->addWidget(PageControl1, 1);
}

// readLot calls this after each read, so the header always shows lot_ as last read.
void TF_ManutencaoBrincosDetalhe::showHeader()
{
    DBTextSequencia->setCaption(lot_.sequence);
    DBTextPecuarista->setCaption(lot_.farmer);
    DBTextPropriedadeRural->setCaption(lot_.farm);
}

// FormShow calls this after the lists are open. For example, editable with noUpdate set and
// noDelete clear gives a read-only grid with the marks column hidden but deleting allowed. Print
// and the two order buttons are then visible but disabled, while the delete button is visible and
// enabled.
void TF_ManutencaoBrincosDetalhe::applyPermissions()
{
    const LotSelection& s = lot_.selection;
    // Being editable decides what is visible; the session's no-flags below decide what is enabled.
    const bool permitido = s.editable;
    // Under NO_UPDATE the grid is read as without the editing flag: a typed
    // cell would only be refused, and the marks need a row in editing.
    const bool edits = permitido && !s.noUpdate;
    DTVGta->setOptionsEditing(edits);
    DTVGta->setOptionsDeleting(permitido && !s.noDelete);
    cbEtiquetas->setVisible(edits);
    // Only the width changes; the height stays as it is.
    resize(permitido ? 1000 : 910, height());
    // The order buttons need both edit rights and mayReorganize.
    b_AdiantaSeq->setVisible(permitido && s.mayReorganize);
    b_RetardaSeq->setVisible(permitido && s.mayReorganize);
    // The occurrence tab's buttons are not in this list, so they stay visible and only the session
    // flags below enable or disable them.
    for (QWidget* b : {static_cast<QWidget*>(b_Imprime), static_cast<QWidget*>(b_Exclui),
                       static_cast<QWidget*>(b_adicionaAnomalia), static_cast<QWidget*>(b_excluiAnomalia),
                       static_cast<QWidget*>(SpeedButton1)})
        b->setVisible(permitido);
    // The session's restrictions on top of the employee flags: what the
    // server would refuse stays shown but disabled, as the base forms do
    // with their B_Novo and B_Exclui. Printing writes the print marks.
    b_Exclui->setEnabled(!s.noDelete);
    b_Imprime->setEnabled(!s.noUpdate);
    b_AdiantaSeq->setEnabled(!s.noUpdate);
    b_RetardaSeq->setEnabled(!s.noUpdate);
    b_adicionaAnomalia->setEnabled(!s.noInsert);
    b_excluiAnomalia->setEnabled(!s.noDelete);
    btnInserirOcorrencias->setEnabled(!s.noInsert);
    btnExcluirOcorrencias->setEnabled(!s.noDelete);
    // Saving posts either a new row or an edited one, so it stays enabled unless both inserting
    // and updating are barred.
    btnSalvarOcorrencia->setEnabled(!(s.noInsert && s.noUpdate));
    // Auto-edit follows the same flag as the grid's editing option, so the dataset opens a row for
    // editing only when the grid allows typing in it.
    ds_Brincos->setAutoEdit(edits);
}

}  // namespace arven
