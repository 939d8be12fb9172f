// TF_ImpressaoGRF7: the printer graphics packages window.
#include "labels/graphics_upload_window.h"

#include "labels/graphics_send_window.h"
#include "labels/layout_graphics.h"
#include "labels/port_file.h"
#include "labels/port_window.h"
#include "platform/ui/dialogs.h"
#include "session/database_routines.h"
#include "session/global_library.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QPixmap>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace arven {

// Builds one chain: the query feeds a provider, the provider feeds a client dataset, and the
// dataset feeds the data source that grids bind to. The names get the qry_, dsp_ and ds_ prefixes.
// All four are owned by the returned List. Its members are declared query first, so destruction
// runs source, dataSet, provider, query, each destroyed before the object it points at.
TF_ImpressaoGRF7::List TF_ImpressaoGRF7::makeList(const QString& name, const QStringList& sql)
{
    List l;
    l.query = std::make_unique<data::Query>(mainConnection(), QStringLiteral("qry_") + name);
    l.query->setSQL(sql);
    l.provider = std::make_unique<data::Provider>(l.query.get(), QStringLiteral("dsp_") + name);
    l.dataSet = std::make_unique<data::ClientDataSet>(name);
    l.dataSet->setProvider(l.provider.get());
    l.source = std::make_unique<data::DataSource>(l.dataSet.get(), QStringLiteral("ds_") + name);
    return l;
}

TF_ImpressaoGRF7::TF_ImpressaoGRF7(QWidget* owner) : TCF_Single_Form7(owner)
{
    setObjectName(QStringLiteral("F_ImpressaoGRF7"));
    setCaption(QStringLiteral("Impressão Etiquetas GRF"));
    resize(620, 420);

    // This subquery over key list 99 is shared by the layout list and Q_ExpGRF, so both see the
    // same layouts.
    const QString keyList99 = QStringLiteral("(SELECT NUMERO FROM ARVEN.CLAUSULA_IN WHERE CHAVE = 99)");
    // Every package starts unticked (0); FormShow then ticks those linked to the layouts of key
    // list 99.
    grf_ = makeList(QStringLiteral("Q_Grf"),
                    {QStringLiteral("SELECT 0 SELECIONADO, P.* FROM ARVEN_PCP.PACOTE_GRF P ORDER BY P.ID_PACOTE_GRF")});
    layout_ = makeList(QStringLiteral("Q_Layout"),
                       {QStringLiteral("SELECT L.ID_LAYOUT_EXP, L.DESCRICAO FROM ARVEN_VEN.LAYOUT_EXP L"),
                        QStringLiteral(" WHERE L.ID_LAYOUT_EXP IN ") + keyList99 + QStringLiteral(" ORDER BY L.ID_LAYOUT_EXP")});
    // Files start ticked (1), so the send window sends all of them unless the user unticks some.
    // The blank 254-character STATUS column gives the send window a field to write results into.
    // Only packages in key list 1 are read, and btnConfirmarClick fills that list just before
    // reopening this one.
    grfItem_ = makeList(
        QStringLiteral("Q_GrfItem"),
        {QStringLiteral("SELECT 1 SELECIONADO, G.ID_ARQUIVOS_GRF, g.nome_arquivo, RPAD(' ', 254) status, P.DESCRICAO DESCRICAO_PACOTE"),
         QStringLiteral("  FROM ARVEN_PCP.ARQUIVOS_GRF G, ARVEN_PCP.PACOTE_GRF P"),
         QStringLiteral(" WHERE G.ID_PACOTE_GRF = P.ID_PACOTE_GRF"),
         QStringLiteral("   AND P.ID_PACOTE_GRF IN (SELECT NUMERO FROM ARVEN.CLAUSULA_IN WHERE CHAVE = 1)"),
         QStringLiteral(" ORDER BY P.ID_PACOTE_GRF")});
    // A plain query rather than a list: FormShow reads it forward only, in step with Q_Grf.
    expGrf_ = std::make_unique<data::Query>(mainConnection(), QStringLiteral("Q_ExpGRF"));
    expGrf_->setSQL(QStringList{QStringLiteral("SELECT EXG.ID_PACOTE_GRF FROM ARVEN_VEN.LAYOUT_EXP_GRF EXG"),
                                QStringLiteral(" WHERE EXG.ID_LAYOUT_EXP IN ") + keyList99 +
                                    QStringLiteral(" ORDER BY EXG.ID_PACOTE_GRF")});
    // Non-owning aliases of the objects held by the List members and expGrf_; they stay valid for
    // this window's lifetime.
    Q_Grf = grf_.dataSet.get();
    Q_Layout = layout_.dataSet.get();
    Q_GrfItem = grfItem_.dataSet.get();
    Q_ExpGRF = expGrf_.get();
    ds_Grf = grf_.source.get();
    ds_Layout = layout_.source.get();
    ds_GrfItem = grfItem_.source.get();

    btnConfirmar = addToolButton(QStringLiteral("btnConfirmar"), QStringLiteral("&Arquivos"),
                                 QStringLiteral("Envia .GRF para a Impressora"), QStringLiteral("imprime"));
    btnConfirmar->OnClick = [this] { btnConfirmarClick(); };
    btnPorta = addToolButton(QStringLiteral("btnPorta"), QStringLiteral("&Porta"), QStringLiteral("Porta Impressora"));
    btnPorta->OnClick = [this] { btnPortaClick(); };

    PageControl1 = new ui::PageControl(this, QStringLiteral("PageControl1"));
    tabPacotes = PageControl1->addPage(QStringLiteral("tabPacotes"), QStringLiteral("Pacotes"));
    tabLayoutsUtilizados = PageControl1->addPage(QStringLiteral("tabLayoutsUtilizados"), QStringLiteral("Layouts Utilizados"));
    clientLayout()->addWidget(PageControl1, 1);

    auto* packages = new QVBoxLayout(tabPacotes);
    grdGRF = new ui::Panel(tabPacotes, QStringLiteral("grdGRF"));
    auto* gridBox = new QVBoxLayout(grdGRF);
    gridBox->setContentsMargins(0, 0, 0, 0);
    grdGRFDBTV = new ui::GridView(grdGRF, QStringLiteral("grdGRFDBTV"));
    gridBox->addWidget(grdGRFDBTV);
    grdGRFDBTV->setDataSource(ds_Grf);
    ui::GridColumn* tick = grdGRFDBTV->addColumn(QStringLiteral("grdGRFDBTVSELECIONADO"), QStringLiteral("SELECIONADO"),
                                                 QString(), 30);
    tick->setCheckBox(1, 0);
    grdGRFDBTV->addColumn(QStringLiteral("grdGRFDBTVColumn4"), QStringLiteral("ID_PACOTE_GRF"),
                          QStringLiteral("Código Pacote"), 90)->setReadOnly(true);
    grdGRFDBTV->addColumn(QStringLiteral("grdGRFDBTVColumn2"), QStringLiteral("DESCRICAO"),
                          QStringLiteral("Descrição Pacote"), 300)->setReadOnly(true);
    grdGRFDBTV->setOptionsEditing(true);
    grdGRFDBTV->setOptionsInserting(false);
    grdGRFDBTV->setOptionsDeleting(false);
    packages->addWidget(grdGRF, 1);

    pnlSelecaoGrid = new ui::Panel(tabPacotes, QStringLiteral("pnlSelecaoGrid"));
    auto* selection = new QHBoxLayout(pnlSelecaoGrid);
    b_SelecionarTodos = new ui::SpeedButton(pnlSelecaoGrid, QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos = new ui::SpeedButton(pnlSelecaoGrid, QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao = new ui::SpeedButton(pnlSelecaoGrid, QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"));
    b_SelecionarTodos->OnClick = [this] { b_SelecionarTodosClick(); };
    b_DesmarcarTodos->OnClick = [this] { b_DesmarcarTodosClick(); };
    b_InverterSelecao->OnClick = [this] { b_InverterSelecaoClick(); };
    for (ui::SpeedButton* b : {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        selection->addWidget(b);
    }
    selection->addStretch();
    packages->addWidget(pnlSelecaoGrid);

    auto* layouts = new QVBoxLayout(tabLayoutsUtilizados);
    cxGridLayout = new ui::Panel(tabLayoutsUtilizados, QStringLiteral("cxGridLayout"));
    auto* layoutBox = new QVBoxLayout(cxGridLayout);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    cxGridLayoutDBTV = new ui::GridView(cxGridLayout, QStringLiteral("cxGridLayoutDBTV"));
    layoutBox->addWidget(cxGridLayoutDBTV);
    cxGridLayoutDBTV->setDataSource(ds_Layout);
    cxGridLayoutDBTV->addColumn(QStringLiteral("cxGridLayoutDBTVColumn1"), QStringLiteral("ID_LAYOUT_EXP"),
                                QStringLiteral("Código"), 80)->setReadOnly(true);
    cxGridLayoutDBTV->addColumn(QStringLiteral("cxGridLayoutDBTVColumn2"), QStringLiteral("DESCRICAO"),
                                QStringLiteral("Descrição"), 300)->setReadOnly(true);
    cxGridLayoutDBTV->setOptionsEditing(false);
    cxGridLayoutDBTV->setOptionsInserting(false);
    cxGridLayoutDBTV->setOptionsDeleting(false);
    layouts->addWidget(cxGridLayout, 1);

    // The pictures tab is added after the two grid tabs, so it is the third page.
    tabGraficos = PageControl1->addPage(QStringLiteral("tabGraficos"), QStringLiteral("Gráficos"));
    auto* pictures = new QVBoxLayout(tabGraficos);
    lstGraficos = new QListWidget(tabGraficos);
    lstGraficos->setObjectName(QStringLiteral("lstGraficos"));
    lstGraficos->setViewMode(QListView::IconMode);
    lstGraficos->setResizeMode(QListView::Adjust);
    lstGraficos->setIconSize(QSize(256, 128));
    lstGraficos->setSpacing(8);
    pictures->addWidget(lstGraficos, 1);
    // Pictures refresh when the tab changes and when the package cursor moves. showPackagePictures
    // itself returns at once unless its tab is active.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { showPackagePictures(); });
    Q_Grf->afterScroll = [this](data::ClientDataSet&) { showPackagePictures(); };
}

void TF_ImpressaoGRF7::showPackagePictures()
{
    // On other tabs the list is left untouched and no files are read; it is refilled on return to
    // this tab.
    if (PageControl1->ActivePage() != tabGraficos) return;
    lstGraficos->clear();
    // With no open package list or no rows, the tab stays empty.
    if (!Q_Grf->active() || Q_Grf->isEmpty()) return;
    data::Query q(mainConnection());
    q.setSQL(QStringList{QStringLiteral("SELECT G.NOME_ARQUIVO, G.ARQUIVO FROM ARVEN_PCP.ARQUIVOS_GRF G"),
                         QStringLiteral(" WHERE G.ID_PACOTE_GRF = :ID_PACOTE_GRF ORDER BY G.ID_ARQUIVOS_GRF")});
    // Reads the files of the package under the cursor, in file id order.
    q.paramByName(QStringLiteral("ID_PACOTE_GRF")).setAsFloat(Q_Grf->fieldByName(QStringLiteral("ID_PACOTE_GRF")).asFloat());
    q.open();
    for (; !q.eof(); q.next()) {
        // What the file leaves in the printer, as the send window writes it (UTF-8).
        const QImage picture = labels::graphicFilePicture(q.field(1).asString().toUtf8());
        auto* item = new QListWidgetItem(lstGraficos);
        const QString name = q.field(0).asString();
        // A file the picture routine cannot draw still gets an entry, named, with no icon.
        if (picture.isNull()) {
            item->setText(name + QStringLiteral(" (sem gráfico)"));
            continue;
        }
        item->setText(QStringLiteral("%1 (%2 x %3 pontos)").arg(name).arg(picture.width()).arg(picture.height()));
        // Small graphics are shown with their dots doubled, never smoothed.
        QPixmap pixmap = QPixmap::fromImage(picture);
        // Doubles only when the doubled size still fits the 256 x 128 icon. For example, 100 x 50
        // becomes 200 x 100, while 130 x 50 stays as is because 260 exceeds 256.
        if (picture.width() * 2 <= 256 && picture.height() * 2 <= 128) pixmap = pixmap.scaled(picture.size() * 2);
        item->setIcon(QIcon(pixmap));
        // The full-size image is kept on the item under Qt::UserRole.
        item->setData(Qt::UserRole, picture);
    }
}

TF_ImpressaoGRF7::~TF_ImpressaoGRF7()
{
    releaseControls();
}

// Each show reopens both lists, so ticks left from a previous show are discarded and recomputed.
void TF_ImpressaoGRF7::FormShow()
{
    TCF_Single_Form7::FormShow();
    Q_Grf->close();
    Q_Grf->open();
    Q_Layout->close();
    Q_Layout->open();

    // Toolbar, left to right: files, port, exit.
    if (auto* bar = qobject_cast<QBoxLayout*>(ToolBar1->layout())) {
        for (QWidget* w : {static_cast<QWidget*>(btnConfirmar), static_cast<QWidget*>(btnPorta),
                           static_cast<QWidget*>(B_Sair)})
            bar->removeWidget(w);
        bar->insertWidget(0, btnConfirmar);
        bar->insertWidget(1, btnPorta);
        bar->insertWidget(2, B_Sair);
    }
    // With no packages there is nothing to send, so Arquivos is disabled.
    btnConfirmar->setEnabled(!Q_Grf->isEmpty());

    if (!Q_Grf->isEmpty()) {
        // Both lists run by package id: one walk ticks the layout's packages.
        Q_Grf->disableControls();
        try {
            Q_ExpGRF->close();
            Q_ExpGRF->open();
            Q_Grf->first();
            const int rows = Q_Grf->recordCount();
            // A merge walk: Q_ExpGRF advances only when its current id equals the package's id.
            // Example: packages 1, 2, 3 and linked ids 2, 3 tick packages 2 and 3; at package 1
            // the linked cursor stays on 2.
            for (int i = 0; i < rows; ++i) {
                const QString package = Q_Grf->fieldByName(QStringLiteral("ID_PACOTE_GRF")).asString();
                // Once the linked ids are used up, linked is empty and no further package matches.
                const QString linked = Q_ExpGRF->eof() ? QString() : Q_ExpGRF->field(0).asString();
                if (package == linked) {
                    Q_Grf->edit();
                    Q_Grf->fieldByName(QStringLiteral("SELECIONADO")).setValue(1);
                    Q_Grf->post();
                    Q_ExpGRF->next();
                }
                Q_Grf->next();
            }
            Q_ExpGRF->close();
        } catch (...) {
            Q_Grf->enableControls();
            throw;
        }
        Q_Grf->enableControls();
        // Leaves the cursor on the first package.
        Q_Grf->first();
    }
    PageControl1->setActivePage(tabPacotes);
}

void TF_ImpressaoGRF7::setTicks(const std::function<int(int)>& tick)
{
    // Nothing to do before the package list is open.
    if (!Q_Grf->active()) return;
    // The current record number is saved and restored after the walk so the cursor stays on the
    // same package. A non-positive number leaves the cursor where the walk ended.
    const int at = Q_Grf->recNo();
    Q_Grf->disableControls();
    for (Q_Grf->first(); !Q_Grf->eof(); Q_Grf->next()) {
        data::DataSetField& f = Q_Grf->fieldByName(QStringLiteral("SELECIONADO"));
        Q_Grf->edit();
        // Each new value is computed from the old one, which is what lets inversion work row by
        // row.
        f.setValue(tick(static_cast<int>(f.asInteger())));
        Q_Grf->post();
    }
    if (at > 0) Q_Grf->setRecNo(at);
    Q_Grf->enableControls();
}

void TF_ImpressaoGRF7::b_SelecionarTodosClick()
{
    setTicks([](int) { return 1; });
}

void TF_ImpressaoGRF7::b_DesmarcarTodosClick()
{
    setTicks([](int) { return 0; });
}

void TF_ImpressaoGRF7::b_InverterSelecaoClick()
{
    // Any nonzero tick becomes 0, and 0 becomes 1.
    setTicks([](int v) { return v != 0 ? 0 : 1; });
}

void TF_ImpressaoGRF7::btnPortaClick()
{
    // The port window is owned here and deleted when its modal run ends.
    std::unique_ptr<TF_PortaImpressao7> w(new TF_PortaImpressao7(this));
    w->initialize();
    w->ShowModal();
}

void TF_ImpressaoGRF7::btnConfirmarClick()
{
    // Key list 1 is rebuilt from scratch on each click, so packages unticked since the last click
    // are no longer included.
    LimpaClausulaIn(1);
    // The port the port window (btnPorta) keeps, from the one port file.
    const std::optional<QString> port = labels::readPortFile();
    if (!port) {
        ui::MessageDlg(QStringLiteral("A porta de impressão não foi selecionada!"), ui::DialogType::Error, ui::mbOK);
        return;
    }
    Q_Grf->disableControls();
    try {
        // Every ticked package id goes into key list 1, which the file list's SQL reads.
        for (Q_Grf->first(); !Q_Grf->eof(); Q_Grf->next()) {
            if (Q_Grf->fieldByName(QStringLiteral("SELECIONADO")).asInteger() == 1)
                InsereClausulaIn(1, Q_Grf->fieldByName(QStringLiteral("ID_PACOTE_GRF")).asFloat());
        }
    } catch (...) {
        Q_Grf->enableControls();
        throw;
    }
    Q_Grf->enableControls();
    Q_Grf->first();

    // Reopened only after key list 1 is filled, so it lists the files of the packages ticked now.
    Q_GrfItem->close();
    Q_GrfItem->open();
    // Ticked packages that have no files give an empty list, which is reported as "no package with
    // files".
    if (Q_GrfItem->isEmpty()) {
        ui::MessageDlg(QStringLiteral("É Necessário selecionar ao menos um pacote com arquivo!"),
                       ui::DialogType::Warning, ui::mbOK);
        return;
    }
    // The send window binds to this window's file list and receives the port before it is shown
    // modally. It is deleted when its modal run ends.
    std::unique_ptr<TF_ImpressaoGRF7_Enviar> w(new TF_ImpressaoGRF7_Enviar(this));
    w->initialize();
    w->sPorta = *port;
    w->ShowModal();
}

void TF_ImpressaoGRF7::B_SairClick()
{
    TCF_Single_Form7::B_SairClick();
    // After the base exit handling, LimpaClausulaIn is also called for key list 99.
    LimpaClausulaIn(99);
}

}  // namespace arven
