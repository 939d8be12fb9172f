// What the detail window reads when it is shown (the lot's row among it),
// what it does when the current animal changes and before the animal list
// closes.
#include "eartag/lot_detail_window.h"

#include "eartag/dataset_shorthands.h"
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "session/database_routines.h"

namespace arven {

namespace {

using eartag::postPending;

// A flag of a parameter row; set only when it equals 1 (no row: not set).
bool flagOn(data::Query& parameters, const char* field)
{
    return parameters.active() && !parameters.eof() && eartag::isOne(parameters.fieldByName(QString::fromLatin1(field)));
}

void openFor(data::Query& parameters, const QVariant& company)
{
    parameters.close();
    parameters.paramByName(QStringLiteral("EMPRESA")).setValue(company);
    parameters.open();
}

void reopen(data::ClientDataSet& cds)
{
    cds.close();
    cds.open();
}

// The control point last applied to the current animal (none: empty).
QString ultimoPonto(data::ClientDataSet& cds)
{
    if (!cds.active() || cds.isEmpty()) return {};
    return cds.fieldByName(QStringLiteral("ULTIMO_PONTO_ATUALIZADO")).asString();
}

}  // namespace

QVariant TF_ManutencaoBrincosDetalhe::currentAnimal() const
{
    if (!cds_Brincos->active() || cds_Brincos->isEmpty()) return {};
    return cds_Brincos->fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).value();
}

bool TF_ManutencaoBrincosDetalhe::ParametroLigado(const char* field) const
{
    return flagOn(*Q_Parametros, field);
}

void TF_ManutencaoBrincosDetalhe::readLot()
{
    readLotRow(*lotRow_, Q_Brincos->paramByName(QStringLiteral("ID_LOTE_ABATE")).value(), lot_);
    showHeader();
}

void TF_ManutencaoBrincosDetalhe::refreshLot()
{
    const QVariant id = lot_.lotId;
    readLot();
    if (!lot_.found)
        throw Exception(QStringLiteral("O lote de abate %1 não está mais na lista de lotes.")
                            .arg(data::isNull(id) ? QString() : data::formatGeneral(data::valueToFloat(id))));
}

void TF_ManutencaoBrincosDetalhe::reloadAnomalies()
{
    cds_HistoricoAnomalia->close();
    Q_HistoricoAnomalia->paramByName(QStringLiteral("id_registro_abate")).setValue(currentAnimal());
    cds_HistoricoAnomalia->open();
}

void TF_ManutencaoBrincosDetalhe::CarregaOcorrencias()
{
    cds_OcorrenciaQualidade->close();
    Q_OcorrenciaQualidade->paramByName(QStringLiteral("ID_REGISTRO_ABATE")).setValue(currentAnimal());
    cds_OcorrenciaQualidade->open();
    reopen(*cds_Ocorrencia);
}

void TF_ManutencaoBrincosDetalhe::FormShow()
{
    TCF_Single_Form7::FormShow();
    // The lot the lot list gave at creation, as it is now.
    readLot();

    // Fresh state and the suite's settings.
    Edit1->setEnabled(false);
    p_MarcouEtiqueta = false;
    vVersaoRastreabilidade = static_cast<int>(data::valueToInteger(ValorConfig(QStringLiteral("Versao_Rastreabilidade"))));
    vTipoSequenciaAbate = data::valueToString(ValorConfig(QStringLiteral("TIPO_SEQUENCIA_ABATE")));
    vInserindoVariasAnomalia = false;
    vInserindoEmMultiplosRegistrosAnomalias = false;
    vInserindoEmMultiplosRegistrosOcorrencia = false;
    vAtualizarHistoricoAnomalia = false;

    // The animals. The row change of the opening must reload nothing, and
    // a failure here leaves an empty list rather than an error.
    try {
        reopen(*cds_Brincos);
    } catch (const std::exception&) {
    }
    vAtualizarHistoricoAnomalia = true;
    // The first animal's point is not a reload: without it a post of that
    // animal would write an empty point over the one it has.
    vUltimoPontoControle = ultimoPonto(*cds_Brincos);

    // The first animal's anomalies.
    reloadAnomalies();

    // The lot list's company decides whether occurrences are recorded.
    const QVariant listCompany = lot_.selection.company;
    openFor(*lotCompanyParameters, listCompany);
    if (!flagOn(*lotCompanyParameters, "UTILIZA_APONTAMENTO_OCORRENCIA")) {
        PageControl1->setPageVisible(tabOcorrencias, false);
    } else {
        cds_OcorrenciaQualidade->close();
        Q_OcorrenciaQualidade->paramByName(QStringLiteral("ID_REGISTRO_ABATE")).setValue(currentAnimal());
        cds_OcorrenciaQualidade->open();
        PageControl1->setPageVisible(tabOcorrencias, true);
        reopen(*cds_Ocorrencia);
    }

    // The choice lists, then the lookup lists (typifications run again).
    RefreshChoiceLists();
    reopen(*cdsIdade);
    reopen(*CDS_Raca);
    Q_Tipificacao->close();
    reopen(*CDS_Tipificacao);
    Q_TipificacaoB->close();
    reopen(*CDS_TipificacaoB);

    // What the operator may do.
    applyPermissions();

    // The traceability codes of the lot's destination.
    const QVariant destino = lot_.destination;
    CarregaSiglaRastreabilidade(data::isNull(destino) ? 0.0 : data::valueToFloat(destino));

    // The tabs follow the lot list company's parameters.
    PageControl1->setActivePage(tabAnomalias);
    cxGrid1DBTableView1PontoControle->setVisible(flagOn(*lotCompanyParameters, "REBAIXAMENTO_PROCEDENCIA"));
    reopen(*cdsPontoControle);
    if (flagOn(*lotCompanyParameters, "UTILIZA_DESCLASSIFICACAO_BANDA")) {
        grdBanda->setVisible(true);
        const auto& cols = cxGrid1DBTableView1->columns();
        const int at = static_cast<int>(std::find(cols.begin(), cols.end(), grdBanda) - cols.begin());
        cxGrid1DBTableView1->setCurrentIndex(cxGrid1DBTableView1->model()->index(
            std::max(0, cxGrid1DBTableView1->currentIndex().row()), at));
        grdTipificacaoB->setVisible(true);
        grdTipificacaoA->setCaption(QStringLiteral("Destino Banda A"));
        grdTipificacaoB->setCaption(QStringLiteral("Destino Banda B"));
    } else {
        grdBanda->setVisible(false);
        grdTipificacaoB->setVisible(false);
        grdTipificacaoA->setCaption(QStringLiteral("Destino"));
    }

    // The rows kept open for the editing rules: the session's working
    // company (the lot list's company when the login may not work for the
    // session's), and the lot list company's purchase rules.
    const int session = EmpresaAtual();
    openFor(*Q_Parametros, lot_.selection.companyPermitted(session) ? QVariant(session) : listCompany);
    Q_ParametrosCompraGado->close();
    Q_ParametrosCompraGado->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(listCompany);
    Q_ParametrosCompraGado->open();
}

void TF_ManutencaoBrincosDetalhe::cds_BrincosAfterScroll(data::ClientDataSet&)
{
    if (!vAtualizarHistoricoAnomalia || p_MarcouEtiqueta || reloadingAnimals_) return;
    postPending(*cds_HistoricoAnomalia);
    reloadAnomalies();
    postPending(*cds_OcorrenciaQualidade);
    CarregaOcorrencias();
    vUltimoPontoControle = ultimoPonto(*cds_Brincos);
}

void TF_ManutencaoBrincosDetalhe::cds_BrincosBeforeClose(data::ClientDataSet&)
{
    // Whoever reopens the list returns to this animal.
    const QVariant id = currentAnimal();
    if (!data::isNull(id)) id_registro_abate = data::valueToFloat(id);
}

}  // namespace arven
