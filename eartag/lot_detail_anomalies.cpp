// The anomaly tab of the lot detail window (U_ManutencaoBrincosDetalhe,
// cds_HistoricoAnomalia events): the result and destination a reason gives,
// and the checks an anomaly passes before it is stored. Every refusal runs
// before anything is written, so a refused anomaly leaves the server as it
// was.
#include "eartag/lot_detail_window.h"

#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/modal_result.h"
#include "session/database_routines.h"
#include "session/global_library.h"

namespace arven {

namespace {

data::DataSetField& F(data::ClientDataSet& ds, const char* name)
{
    return ds.fieldByName(QString::fromLatin1(name));
}

// Whole-animal points: the anomaly covers both half-carcasses.
bool wholeAnimalPoint(const QString& ponto)
{
    return ponto == QLatin1String("CUR") || ponto == QLatin1String("CAL") || ponto == QLatin1String("CRO");
}

bool editing(const data::ClientDataSet& ds)
{
    return ds.state() == data::DataSetState::Edit || ds.state() == data::DataSetState::Insert;
}

void warn(const QString& text)
{
    ui::MessageBox(text, ui::kCaptionAtencao, ui::MB_OK | ui::MB_ICONWARNING);
}

}  // namespace

QString TF_ManutencaoBrincosDetalhe::visibilityCondition(const QString& ponto)
{
    static const std::pair<const char*, const char*> flags[] = {
        {"CUR", "VISIB_CURRAL"}, {"CAL", "VISIB_CALHA"}, {"CRO", "VISIB_CRONOLOGIA"}, {"DIF", "VISIB_DIF"},
        {"FIN", "VISIB_CLASSFINAL"}, {"CAM", "VISIB_CAMARA"}, {"PH", "VISIB_PH"}};
    for (const auto& [code, flag] : flags)
        if (ponto == QLatin1String(code)) return QStringLiteral(" AND NVL(M.%1, 0) = 1").arg(QLatin1String(flag));
    return {};
}

QVariant TF_ManutencaoBrincosDetalhe::parametro(const char* field) const
{
    if (!Q_Parametros->active() || Q_Parametros->eof()) return {};
    return Q_Parametros->fieldByName(QString::fromLatin1(field)).value();
}

void TF_ManutencaoBrincosDetalhe::wireAnomalyTab()
{
    cds_HistoricoAnomalia->beforePost = [this](data::ClientDataSet& ds) { cds_HistoricoAnomaliaBeforePost(ds); };
    cds_HistoricoAnomalia->afterInsert = [this](data::ClientDataSet& ds) { cds_HistoricoAnomaliaAfterInsert(ds); };
    cds_HistoricoAnomalia->afterCancel = [this](data::ClientDataSet& ds) { cds_HistoricoAnomaliaAfterCancel(ds); };
    b_adicionaAnomalia->OnClick = [this] { b_adicionaAnomaliaClick(); };
    // The point's code and its description are both "PH" in upper case.
    cxGrid1DBTableView1PontoControle->OnValidate = [this](ui::GridColumn&, QVariant& value) {
        cxGrid1DBTableView1PontoControlePropertiesValidate(value.toString());
    };
}

void TF_ManutencaoBrincosDetalhe::b_adicionaAnomaliaClick()
{
    if (editing(*cds_Brincos)) cds_Brincos->post();
    if (editing(*cds_HistoricoAnomalia)) cds_HistoricoAnomalia->post();
    cds_HistoricoAnomalia->insert();
}

void TF_ManutencaoBrincosDetalhe::cds_HistoricoAnomaliaAfterInsert(data::ClientDataSet& DataSet)
{
    // The current animal cannot change under an open anomaly.
    cxGridGTA->setEnabled(false);
    Panel2->setEnabled(false);
    data::ClientDataSet& animal = *cds_Brincos;
    F(DataSet, "ID_HISTORICO_ANOMALIA").setValue(ProximoSequencial(QStringLiteral("arven_pec.sq_historico_anomalia")));
    F(DataSet, "ID_REGISTRO_ABATE").setValue(F(animal, "ID_REGISTRO_ABATE").value());
    F(DataSet, "MANUAL").setValue(1);
    F(DataSet, "BANDA").setValue(QStringLiteral("AB"));
    if (ParametroLigado("REBAIXAMENTO_PROCEDENCIA")) {
        F(DataSet, "PONTO_CONTROLE").setValue(vUltimoPontoControle);
        if (vUltimoPontoControle.toUpper() == QLatin1String("PH")) {
            F(DataSet, "MOTIVO_DESCLASSIFICACAO").setValue(QStringLiteral("PH"));
            CalculaResultadoAnomalia(F(animal, "NUMERO_BRINCO").asString(), QStringLiteral("PH"),
                                     F(DataSet, "BANDA").asString(), F(animal, "ID_LOTE_ABATE").asFloat());
        }
    } else {
        F(DataSet, "PONTO_CONTROLE").clear();
    }
    if (!vInserindoVariasAnomalia) {
        vInserindoEmMultiplosRegistrosAnomalias = false;
        if (MaisDeUmMarcado()) {
            // With several animals marked the anomaly goes to all of them or to none.
            if (ui::MessageDlg(QStringLiteral("Deseja gerar esta anomalia para todos os resgistros selecionados ?"),
                               ui::DialogType::Confirmation, ui::mbYesNo) == ui::mrYes)
                vInserindoEmMultiplosRegistrosAnomalias = true;
            else
                DataSet.cancel();
        }
    }
}

void TF_ManutencaoBrincosDetalhe::cds_HistoricoAnomaliaAfterCancel(data::ClientDataSet&)
{
    cxGridGTA->setEnabled(true);
    Panel2->setEnabled(true);
}

void TF_ManutencaoBrincosDetalhe::cxGrid1DBTableView1PontoControlePropertiesValidate(const QString& displayValue)
{
    // The pH point has a single reason of its own.
    if (displayValue.toUpper() != QLatin1String("PH")) return;
    F(*cds_HistoricoAnomalia, "MOTIVO_DESCLASSIFICACAO").setValue(QStringLiteral("PH"));
    F(*cds_HistoricoAnomalia, "PONTO_CONTROLE").setValue(QStringLiteral("PH"));
}

void TF_ManutencaoBrincosDetalhe::CalculaResultadoAnomalia(const QString& brinco, const QString& motivo,
                                                           const QString& banda, double idLoteAbate)
{
    data::ClientDataSet& row = *cds_HistoricoAnomalia;
    data::Query q(&Global_Library->DBXConnection);
    q.setSQL(QStringLiteral(
        "select de.resultado_classificacao, da.descricao, de.desclassifica,\n"
        "       nvl((select dr.descricao from ARVEN_PEC.DESTINO_ABATE dr\n"
        "             where dr.id_destino_abate = ARVEN_PEC.PKG_HISTORICO_ANOMALIA.RETORNA_PROXIMA_PROCEDENCIA(\n"
        "                     :id_registro_abate, :ponto_controle, :motivo, 0, :banda)),\n"
        "           da.descricao) descricao_proc_rebaixada\n"
        "  from ARVEN_PEC.DESTINO_ABATE_MOTIVO de, ARVEN_PEC.DESTINO_ABATE da\n"
        " where de.id_destino_abate = da.id_destino_abate\n"
        "   and de.motivo_desclassificacao = :motivo\n"
        "   and de.id_destino_abate = (select d.id_destino_abate\n"
        "                                from ARVEN_PEC.DESTINO_ABATE d, ARVEN_PEC.LOTE_ABATE l\n"
        "                               where d.id_destino_abate = l.id_destino_abate\n"
        "                                 and l.id_lote_abate = :id_lote_abate)\n"));
    q.paramByName(QStringLiteral("id_lote_abate")).setAsFloat(idLoteAbate);
    q.paramByName(QStringLiteral("motivo")).setAsString(motivo);
    q.paramByName(QStringLiteral("id_registro_abate")).setValue(currentAnimal());
    q.paramByName(QStringLiteral("ponto_controle")).setAsString(F(row, "PONTO_CONTROLE").asString());
    q.paramByName(QStringLiteral("banda")).setAsString(banda);
    q.open();

    vUltimoPontoControle = F(row, "PONTO_CONTROLE").asString();
    const bool found = !q.eof();
    if (found && !q.fieldByName(QStringLiteral("desclassifica")).isNull()
        && q.fieldByName(QStringLiteral("desclassifica")).asFloat() == 1) {
        F(row, "RESULTADO_CLASSIFICACAO").setValue(q.fieldByName(QStringLiteral("resultado_classificacao")).value());
    } else {
        // A reason that does not disqualify at the lot's destination leaves
        // the carcass not traceable when it carries the NR or SB code.
        const bool naoRastreado = brinco == SiglaRastreabilidade.NR || brinco == SiglaRastreabilidade.SB;
        F(row, "RESULTADO_CLASSIFICACAO").setValue(naoRastreado ? QStringLiteral("NR") : QStringLiteral("EX"));
    }
    if (row.state() == data::DataSetState::Insert) {
        if (!found) {
            F(row, "PROCEDENCIA").setValue(QString());
        } else {
            const QVariant rebaixa = parametro("REBAIXAMENTO_PROCEDENCIA");
            const bool rebaixamento = !data::isNull(rebaixa) && data::valueToFloat(rebaixa) != 0;
            F(row, "PROCEDENCIA").setValue(
                q.fieldByName(QString::fromLatin1(rebaixamento ? "descricao_proc_rebaixada" : "descricao")).value());
        }
    }
}

void TF_ManutencaoBrincosDetalhe::cds_HistoricoAnomaliaBeforePost(data::ClientDataSet& DataSet)
{
    data::ClientDataSet& animal = *cds_Brincos;
    const QString brinco = F(animal, "NUMERO_BRINCO").asString();
    const double lote = F(animal, "ID_LOTE_ABATE").asFloat();
    const bool rebaixamento = ParametroLigado("REBAIXAMENTO_PROCEDENCIA");
    auto refuse = [&DataSet]() {
        DataSet.cancel();
        throw EAbort();
    };

    vModoInsert = DataSet.state() == data::DataSetState::Insert;
    if (!vModoInsert) {
        // Anomalies are removed and entered again, never changed in place.
        ui::MessageDlg(QStringLiteral("Opreração não Permitida!\nExclua a Anomalia e Insira Novamente ."),
                       ui::DialogType::Warning, ui::mbOK);
        refuse();
    }
    const QString motivo = F(DataSet, "MOTIVO_DESCLASSIFICACAO").asString();
    if (!F(DataSet, "MOTIVO_DESCLASSIFICACAO").isNull())
        CalculaResultadoAnomalia(brinco, motivo, F(DataSet, "BANDA").asString(), lote);
    if (motivo.isEmpty()) {
        DataSet.cancel();
        warn(QStringLiteral("Informe um Motivo!"));
        throw EAbort();
    }

    const QString ponto = F(DataSet, "PONTO_CONTROLE").asString().trimmed();
    {
        data::Query q(&Global_Library->DBXConnection);
        q.setSQL(QStringLiteral("SELECT 1 FROM ARVEN_PEC.MOTIVO_DESCLASSIFICACAO M\n"
                                " WHERE SIGLA = :MOTIVO\n"
                                "   AND NVL(M.ATIVO,1) = 1")
                 + (rebaixamento ? visibilityCondition(F(DataSet, "PONTO_CONTROLE").asString()) : QString()));
        q.paramByName(QStringLiteral("MOTIVO")).setAsString(motivo);
        q.open();
        if (q.eof()) {
            if (!vInserindoVariasAnomalia) warn(QStringLiteral("Motivo não cadastrado ou inativo!"));
            refuse();
        }
    }
    if (ExisteAnomalia(motivo, F(DataSet, "BANDA").asString(), F(animal, "ID_REGISTRO_ABATE").asFloat())) {
        DataSet.cancel();
        if (!vInserindoVariasAnomalia)
            warn(QStringLiteral("Este Motivo já foi Informado para esta Sequência de Abate "));
        throw EAbort();
    }
    if (rebaixamento && ponto.isEmpty()) {
        warn(QStringLiteral("É Necessário informar o Ponto de Controle"));
        refuse();
    }
    if (rebaixamento) {
        const QString lista = ponto == QLatin1String("CUR") ? QStringLiteral(" 'A', 'P' ") : QStringLiteral("'A', 'B'");
        const QVariant sigla = BuscaValor(QStringLiteral("ARVEN_PEC.MOTIVO_DESCLASSIFICACAO"), QStringLiteral("SIGLA"),
                                          QStringLiteral("SIGLA"), motivo,
                                          QStringLiteral("ATIVO = 1 AND VISIBILIDADE IN ( ") + lista + QStringLiteral(")"));
        if (data::isNull(sigla)) {
            warn(QStringLiteral("É Necessário informar um motivo compativel com a visibilidade do Ponto de Controle"));
            refuse();
        }
    }
    if (wholeAnimalPoint(ponto) && F(DataSet, "BANDA").asString().trimmed() != QLatin1String("AB")) {
        warn(QStringLiteral(" Para o Ponto de Controle Curral, Calha ou Cronologia, é necessário informar a banda ")
             + QStringLiteral("\"AB\"") + QStringLiteral(" - (Ambas) "));
        refuse();
    }
    const QVariant bandas = parametro("UTILIZA_DESCLASSIFICACAO_BANDA");
    if (!data::isNull(bandas) && data::valueToFloat(bandas) == 0) F(DataSet, "BANDA").setValue(QStringLiteral("AB"));
}

}  // namespace arven
