/*
 * Shows, for one company and slaughter day fixed at construction, the history of
 * slaughter-sequence changes to that day's registrations, split by a tab bar into
 * REORGANIZAR_SEQUENCIA = 1 and = 0 rows. The constructor chains query, provider, client dataset
 * and data source, then builds the header labels, the tabs and a read-only grid. FormShow and
 * every tab change call reload, which closes the client dataset, rebinds all three parameters and
 * reopens it. A subscription on the data source refreshes the header on each data event; the
 * destructor drops it before the controls are released.
 */
#include "eartag/sequence_history_window.h"

#include "eartag/grid_styles.h"
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/ui/application.h"
#include "session/global_library.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace arven {

// Cleared by the destructor only when it still points at the window being destroyed.
TF_ManutencaoBrincoHistoricoSequencia* F_ManutencaoBrincoHistoricoSequencia = nullptr;

TF_ManutencaoBrincoHistoricoSequencia::TF_ManutencaoBrincoHistoricoSequencia(const SequenceHistoryDay& day,
                                                                             QWidget* owner)
    : TCF_Single_Form7(owner), day_(day)
{
    setObjectName(QStringLiteral("F_ManutencaoBrincoHistoricoSequencia"));
    setCaption(QStringLiteral("Histórico de Reorganização da Sequência de Abate"));
    resize(950, 500);

    // The unique_ptr members own the chain; the public raw pointers set below alias them and are
    // valid only as long as the window lives.
    qry_ = std::make_unique<data::Query>(mainConnection(), QStringLiteral("Q_RegistroAbate"));
    qry_->setSQL(QStringList{
        QStringLiteral("SELECT L.SEQUENCIA SEQUENCIA_LOTE,"),
        QStringLiteral("       R.DATA_ABATE,"),
        QStringLiteral("       E.NOME PECUARISTA,"),
        QStringLiteral("       P.DESCRICAO PROPRIEDADE,"),
        QStringLiteral("       H.SEQUENCIA_ABATE_ATUAL,"),
        QStringLiteral("       H.SEQUENCIA_ABATE_ANTERIOR,"),
        QStringLiteral("       R.NUMERO_BRINCO,"),
        QStringLiteral("       R.ID_DIA,"),
        QStringLiteral("       H.USUARIO_ALTERACAO,"),
        QStringLiteral("       H.DATA_ALTERACAO"),
        QStringLiteral("  FROM ARVEN_PEC.REGISTRO_ABATE R, ARVEN_PEC.LOTE_ABATE L,"),
        QStringLiteral("       ARVEN_PEC.HISTORICO_SEQ_REGISTRO_ABATE H, ARVEN_PEC.ORDEM_COMPRA_GADO OC,"),
        QStringLiteral("       ARVEN_PEC.PROPRIEDADE_RURAL P, ARVEN_VEN.ENTIDADE E"),
        QStringLiteral(" WHERE H.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE"),
        QStringLiteral("   AND R.ID_LOTE_ABATE = L.ID_LOTE_ABATE"),
        QStringLiteral("   AND L.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("   AND OC.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL"),
        QStringLiteral("   AND OC.ID_ENTIDADE_PROPRIETARIO = E.ID_ENTIDADE"),
        QStringLiteral("   AND L.DATA = :DATA_ABATE"),
        QStringLiteral("   AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("   AND H.REORGANIZAR_SEQUENCIA = :REORGANIZAR_SEQUENCIA"),
        QStringLiteral(" ORDER BY L.SEQUENCIA, H.SEQUENCIA_ABATE_ATUAL, H.DATA_ALTERACAO DESC"),
    });
    // DATA_ABATE is typed Date, while reload binds a midnight QDateTime or null.
    qry_->paramByName(QStringLiteral("DATA_ABATE")).setDataType(data::FieldType::Date);
    qry_->paramByName(QStringLiteral("CODIGO_EMPRESA")).setDataType(data::FieldType::Float);
    qry_->paramByName(QStringLiteral("REORGANIZAR_SEQUENCIA")).setDataType(data::FieldType::Float);
    dsp_ = std::make_unique<data::Provider>(qry_.get(), QStringLiteral("dsp_RegistroAbate"));
    cds_ = std::make_unique<data::ClientDataSet>(QStringLiteral("cds_RegistroAbate"));
    cds_->setProvider(dsp_.get());
    ds_ = std::make_unique<data::DataSource>(cds_.get(), QStringLiteral("dsRegistroAbate"));
    Q_RegistroAbate = qry_.get();
    dsp_RegistroAbate = dsp_.get();
    cds_RegistroAbate = cds_.get();
    dsRegistroAbate = ds_.get();

    Panel1 = new ui::Panel(this, QStringLiteral("Panel1"));
    auto* header = new QGridLayout(Panel1);
    header->setContentsMargins(8, 4, 8, 4);
    lblEmpresa = new ui::Label(Panel1, QStringLiteral("lblEmpresa"), QStringLiteral("Empresa"));
    // txtSeqAbate is given day_.companyName in showHeader, and txtDataAbate the current row's
    // DATA_ABATE.
    txtSeqAbate = new ui::Label(Panel1, QStringLiteral("txtSeqAbate"));
    lblDataAbate = new ui::Label(Panel1, QStringLiteral("lblDataAbate"), QStringLiteral("Data Abate"));
    txtDataAbate = new ui::Label(Panel1, QStringLiteral("txtDataAbate"));
    for (ui::Label* l : {txtSeqAbate, txtDataAbate}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    header->addWidget(lblEmpresa, 0, 0);
    header->addWidget(txtSeqAbate, 0, 1);
    header->addWidget(lblDataAbate, 0, 2);
    header->addWidget(txtDataAbate, 0, 3);
    // Only column 1 stretches, so the company name takes the spare width and the date pair stays
    // at the right.
    header->setColumnStretch(1, 1);
    clientLayout()->addWidget(Panel1);

    tabSequencia = new QTabBar(this);
    tabSequencia->setObjectName(QStringLiteral("tabSequencia"));
    tabSequencia->addTab(QStringLiteral("Sequência Organizada em Lote"));
    tabSequencia->addTab(QStringLiteral("Sequência Organizada Individualmente"));
    // Index 0 is current from the start, so the first reload reads REORGANIZAR_SEQUENCIA = 1.
    tabSequencia->setCurrentIndex(0);
    connect(tabSequencia, &QTabBar::currentChanged, this, [this] { ui::invoke([this] { tabSequenciaChange(); }); });
    clientLayout()->addWidget(tabSequencia);

    cxGrid1 = new ui::Panel(this, QStringLiteral("cxGrid1"));
    auto* gridLayout = new QVBoxLayout(cxGrid1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    grdHistorico = new ui::GridView(cxGrid1, QStringLiteral("grdHistorico"));
    gridLayout->addWidget(grdHistorico);
    grdHistorico->setDataSource(dsRegistroAbate);
    // Each entry becomes a column named "grdHistorico" plus its field, for example
    // "grdHistoricoID_DIA". Captions go through fromUtf8 because some, such as "Número DIA", are
    // not ASCII.
    const struct {
        const char* field;
        const char* caption;
        int width;
    } columns[] = {
        {"SEQUENCIA_LOTE", "Seq.", 49},
        {"PECUARISTA", "Pecuarista", 153},
        {"PROPRIEDADE", "Propriedade Rural", 196},
        {"SEQUENCIA_ABATE_ATUAL", "Seq. Atual", 86},
        {"SEQUENCIA_ABATE_ANTERIOR", "Seq. Anterior", 98},
        {"ID_DIA", "Número DIA", 122},
        {"NUMERO_BRINCO", "Brinco", 111},
        {"USUARIO_ALTERACAO", "Usuário", 76},
        {"DATA_ALTERACAO", "Data", 123},
    };
    for (const auto& c : columns) {
        const QString field = QString::fromLatin1(c.field);
        ui::GridColumn* col = grdHistorico->addColumn(QStringLiteral("grdHistorico") + field, field,
                                                      QString::fromUtf8(c.caption), c.width);
        col->setHeaderAlignment(Qt::AlignCenter);
        col->setReadOnly(true);
    }
    grdHistorico->setOptionsEditing(false);
    grdHistorico->setOptionsInserting(false);
    grdHistorico->setOptionsDeleting(false);
    grdHistorico->setOptionsAutoWidth(true);
    // Stretch 1 lets the grid take the height left under the header and the tab bar.
    clientLayout()->addWidget(cxGrid1, 1);

    // The date label follows the current row, as a bound label would.
    ownRows_ = dsRegistroAbate->subscribe([this](data::DataEvent, const data::DataSetField*) { showHeader(); });
}

// Unsubscribing first stops showHeader from running while releaseControls takes the labels and
// grid apart.
TF_ManutencaoBrincoHistoricoSequencia::~TF_ManutencaoBrincoHistoricoSequencia()
{
    dsRegistroAbate->unsubscribe(ownRows_);
    releaseControls();
    if (F_ManutencaoBrincoHistoricoSequencia == this) F_ManutencaoBrincoHistoricoSequencia = nullptr;
}

void TF_ManutencaoBrincoHistoricoSequencia::FormCreate()
{
    TCF_Single_Form7::FormCreate();
    if (Global_Library) applyGridStyleSheet(*grdHistorico, Global_Library->Default);
}

void TF_ManutencaoBrincoHistoricoSequencia::FormShow()
{
    TCF_Single_Form7::FormShow();
    // The base show runs before the data is loaded, so the first rows arrive after the base form's
    // own setup.
    reload();
}

void TF_ManutencaoBrincoHistoricoSequencia::tabSequenciaChange()
{
    reload();
}

void TF_ManutencaoBrincoHistoricoSequencia::reload()
{
    // Closed first so the next open runs the statement again with the new parameter values.
    cds_RegistroAbate->close();
    // Tab 0 selects REORGANIZAR_SEQUENCIA = 1 and tab 1 selects 0.
    Q_RegistroAbate->paramByName(QStringLiteral("REORGANIZAR_SEQUENCIA")).setValue(tabSequencia->currentIndex() == 0 ? 1 : 0);
    // Without a valid day the parameter is null, "L.DATA = NULL" is never true, and the grid comes
    // up empty.
    Q_RegistroAbate->paramByName(QStringLiteral("DATA_ABATE"))
        .setValue(day_.day.isValid() ? QVariant(QDateTime(day_.day, QTime(0, 0))) : QVariant());
    Q_RegistroAbate->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(day_.company);
    cds_RegistroAbate->open();
    // Called once after open so the labels match the new rows even if no data event follows.
    showHeader();
}

void TF_ManutencaoBrincoHistoricoSequencia::showHeader()
{
    // The company text comes from the fixed day_. The date comes from the current row and stays
    // blank while the dataset is closed or empty, so an empty tab shows no date.
    txtSeqAbate->setText(day_.companyName);
    QString day;
    if (cds_RegistroAbate->active() && !cds_RegistroAbate->isEmpty())
        day = cds_RegistroAbate->fieldByName(QStringLiteral("DATA_ABATE")).displayText();
    txtDataAbate->setText(day);
}

}  // namespace arven
