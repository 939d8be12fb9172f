// The anomaly tab of the lot detail window (U_ManutencaoBrincosDetalhe,
// cds_HistoricoAnomalia events): the result and destination a reason gives,
// and the checks an anomaly passes before it is stored. Every refusal runs
// before anything is written, so a refused anomaly leaves the server as it
// was.
#include "eartag/lot_detail_window.h"

#include "eartag/dataset_shorthands.h"

#include "components/lookup_button.h"

#include "platform/data/action_transaction.h"
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/modal_result.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <algorithm>
#include "session/database_routines.h"
#include "session/global_library.h"

namespace arven {

namespace {

using eartag::F;

// Whole-animal points: the anomaly covers both half-carcasses.
bool wholeAnimalPoint(const QString& ponto)
{
    return ponto == QLatin1String("CUR") || ponto == QLatin1String("CAL") || ponto == QLatin1String("CRO");
}

using eartag::editing;

// One-button warning box with the shared caption; the checks below use it before they refuse.
void warn(const QString& text)
{
    ui::MessageBox(text, ui::kCaptionAtencao, ui::MB_OK | ui::MB_ICONWARNING);
}

}  // namespace

// Builds a clause to append to a WHERE on MOTIVO_DESCLASSIFICACAO M, with its leading space. For
// "CAL" it gives " AND NVL(M.VISIB_CALHA, 0) = 1". A point not in the table, or an empty one,
// gives an empty string, so no visibility filter is added.
QString TF_ManutencaoBrincosDetalhe::visibilityCondition(const QString& ponto)
{
    static const std::pair<const char*, const char*> flags[] = {
        {"CUR", "VISIB_CURRAL"}, {"CAL", "VISIB_CALHA"}, {"CRO", "VISIB_CRONOLOGIA"}, {"DIF", "VISIB_DIF"},
        {"FIN", "VISIB_CLASSFINAL"}, {"CAM", "VISIB_CAMARA"}, {"PH", "VISIB_PH"}};
    for (const auto& [code, flag] : flags)
        if (ponto == QLatin1String(code)) return QStringLiteral(" AND NVL(M.%1, 0) = 1").arg(QLatin1String(flag));
    return {};
}

// Reads one column of the parameters query directly. It gives a null QVariant when that query is
// closed or has no row, and callers treat that null as "not set".
QVariant TF_ManutencaoBrincosDetalhe::parametro(const char* field) const
{
    if (!Q_Parametros->active() || Q_Parametros->eof()) return {};
    return Q_Parametros->fieldByName(QString::fromLatin1(field)).value();
}

// Connects the anomaly list's dataset events and the tab's buttons and grid columns to their
// handlers. It also builds the two reusable storage statements here, so they exist before the
// first anomaly is posted.
void TF_ManutencaoBrincosDetalhe::wireAnomalyTab()
{
    cds_HistoricoAnomalia->beforePost = [this](data::ClientDataSet& ds) { cds_HistoricoAnomaliaBeforePost(ds); };
    cds_HistoricoAnomalia->afterInsert = [this](data::ClientDataSet& ds) { cds_HistoricoAnomaliaAfterInsert(ds); };
    cds_HistoricoAnomalia->afterCancel = [this](data::ClientDataSet& ds) { cds_HistoricoAnomaliaAfterCancel(ds); };
    cds_HistoricoAnomalia->afterPost = [this](data::ClientDataSet& ds) { cds_HistoricoAnomaliaAfterPost(ds); };
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
    buildStorageStatements();
    b_adicionaAnomalia->OnClick = [this] { b_adicionaAnomaliaClick(); };
    // The point's code and its description are both "PH" in upper case.
    cxGrid1DBTableView1PontoControle->OnValidate = [this](ui::GridColumn&, QVariant& value) {
        cxGrid1DBTableView1PontoControlePropertiesValidate(value.toString());
    };

    // A hidden lookup button that is only opened from the reason column's button. It returns into
    // Edit1, taking column 1 as the code and column 2 as the description.
    avPesquisa2 = new TavPesquisa(Panel3, QStringLiteral("avPesquisa2"));
    avPesquisa2->setVisible(false);
    LookupButtonOptions& o = avPesquisa2->PalvorinOptions();
    o.setReturn(Edit1);
    o.setResult(1);
    o.setResultDesc(2);
    o.setPacketRecords(-1);
    o.setMsgNotFound(QStringLiteral("...Não Encontrado"));
    avPesquisa2->OnClick = [this] { avPesquisa2Click(); };
    // Typed reasons are upper-cased, and F3 opens the same lookup as the column button.
    cxGrid1DBTableView1Column1->UpperCase = true;
    cxGrid1DBTableView1Column1->ClickKey = QKeySequence(Qt::Key_F3);
    cxGrid1DBTableView1Column1->OnButtonClick = [this](ui::GridColumn&) { cxGrid1DBTableView1Column1PropertiesButtonClick(); };
    cxGrid1DBTableView1Column1->OnValidate = [this](ui::GridColumn&, QVariant& value) {
        cxGrid1DBTableView1Column1PropertiesValidate(value);
    };
}

// Lists the active reasons for the lookup. When REBAIXAMENTO_PROCEDENCIA is on, a point must
// already be set, and the list is narrowed to the reasons visible at that point: for "CRO" the
// clause "AND NVL(M.VISIB_CRONOLOGIA, 0) = 1" is added as a third SQL line.
void TF_ManutencaoBrincosDetalhe::cxGrid1DBTableView1Column1PropertiesButtonClick()
{
    LookupButtonOptions& o = avPesquisa2->PalvorinOptions();
    o.setConnection(mainConnection());
    QStringList sql{QStringLiteral("SELECT M.SIGLA \"Sigla\", M.DESCRICAO \"Descrição\""),
                    QStringLiteral("  FROM ARVEN_PEC.MOTIVO_DESCLASSIFICACAO M"),
                    QStringLiteral(" WHERE NVL(M.ATIVO, 1) = 1")};
    data::ClientDataSet& row = *cds_HistoricoAnomalia;
    if (ParametroLigado("REBAIXAMENTO_PROCEDENCIA")) {
        const QString ponto = F(row, "PONTO_CONTROLE").asString();
        if (ponto.isEmpty()) {
            ui::MessageDlg(QStringLiteral("É Necessário informar o ponto de controle!"), ui::DialogType::Warning, ui::mbOK);
            return;
        }
        const QString cond = visibilityCondition(ponto);
        if (!cond.isEmpty()) sql << cond.trimmed();
    }
    o.setSQL(sql);
    // Cleared so that avPesquisa2Click can tell a closed lookup (still null) from a chosen code.
    o.Codigo = QVariant();
    Edit1->setEnabled(true);
    // Edit1 is enabled only while the lookup runs; the guard disables it again on return or on an
    // exception.
    auto disable = qScopeGuard([this] { Edit1->setEnabled(false); });
    // The row must be editable for avPesquisa2Click to write the chosen reason into it.
    if (row.state() == data::DataSetState::Browse) row.edit();
    avPesquisa2->Click();
}

// Stores the chosen reason and recomputes the result and the procedência from it, the current
// animal and the row's band.
void TF_ManutencaoBrincosDetalhe::avPesquisa2Click()
{
    const QVariant codigo = avPesquisa2->PalvorinOptions().Codigo;
    if (data::isNull(codigo)) return;  // closed without a choice
    data::ClientDataSet& row = *cds_HistoricoAnomalia;
    const QString motivo = data::valueToString(codigo);
    F(row, "MOTIVO_DESCLASSIFICACAO").setValue(motivo);
    CalculaResultadoAnomalia(F(*cds_Brincos, "NUMERO_BRINCO").asString(), motivo, F(row, "BANDA").asString(),
                             F(*cds_Brincos, "ID_LOTE_ABATE").asFloat());
}

// Recomputes with the value being entered, passed in directly because the field may not hold it
// yet; the point and band still come from the row.
void TF_ManutencaoBrincosDetalhe::cxGrid1DBTableView1Column1PropertiesValidate(QVariant& value)
{
    CalculaResultadoAnomalia(F(*cds_Brincos, "NUMERO_BRINCO").asString(), data::valueToString(value),
                             F(*cds_HistoricoAnomalia, "BANDA").asString(), F(*cds_Brincos, "ID_LOTE_ABATE").asFloat());
}

// Pending edits on the animal and on the open anomaly are posted first. A refused post throws, so
// no new row is started.
void TF_ManutencaoBrincosDetalhe::b_adicionaAnomaliaClick()
{
    if (editing(*cds_Brincos)) cds_Brincos->post();
    if (editing(*cds_HistoricoAnomalia)) cds_HistoricoAnomalia->post();
    cds_HistoricoAnomalia->insert();
}

// Fills a new anomaly row. It takes a key from the server sequence, ties the row to the current
// animal, marks it as entered by hand and starts the band at "AB".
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
    // With REBAIXAMENTO_PROCEDENCIA on, the point is carried over from the last anomaly
    // (vUltimoPontoControle). When that point is pH, the reason is preset to "PH" and the result
    // is computed straight away.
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
    // Inside the marked-animal run the question is skipped, because the run itself fills each row.
    // Answering No cancels the insert, and AfterCancel then enables the grid and panel again.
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

// Only a pH point presets anything; any other point leaves the reason as it is.
void TF_ManutencaoBrincosDetalhe::cxGrid1DBTableView1PontoControlePropertiesValidate(const QString& displayValue)
{
    // The pH point has a single reason of its own.
    if (displayValue.toUpper() != QLatin1String("PH")) return;
    F(*cds_HistoricoAnomalia, "MOTIVO_DESCLASSIFICACAO").setValue(QStringLiteral("PH"));
    F(*cds_HistoricoAnomalia, "PONTO_CONTROLE").setValue(QStringLiteral("PH"));
}

// Sets RESULTADO_CLASSIFICACAO and, on an insert, PROCEDENCIA for the current anomaly row. The
// query finds a row only when the reason is configured for the destination of the lot idLoteAbate.
// Its descricao_proc_rebaixada column asks the server package for the next procedência for the
// animal, point, reason and band, and falls back to the destination's own description.
void TF_ManutencaoBrincosDetalhe::CalculaResultadoAnomalia(const QString& brinco, const QString& motivo,
                                                           const QString& banda, double idLoteAbate)
{
    data::ClientDataSet& row = *cds_HistoricoAnomalia;
    data::Query q(mainConnection());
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

    // Remembered so that the next inserted anomaly starts at the same point.
    vUltimoPontoControle = F(row, "PONTO_CONTROLE").asString();
    const bool found = !q.eof();
    // The null check runs first: a missing or null desclassifica takes the same branch as a reason
    // that does not disqualify.
    if (found && !q.fieldByName(QStringLiteral("desclassifica")).isNull()
        && q.fieldByName(QStringLiteral("desclassifica")).asFloat() == 1) {
        F(row, "RESULTADO_CLASSIFICACAO").setValue(q.fieldByName(QStringLiteral("resultado_classificacao")).value());
    } else {
        // A reason that does not disqualify at the lot's destination leaves
        // the carcass not traceable when it carries the NR or SB code.
        const bool naoRastreado = brinco == SiglaRastreabilidade.NR || brinco == SiglaRastreabilidade.SB;
        F(row, "RESULTADO_CLASSIFICACAO").setValue(naoRastreado ? QStringLiteral("NR") : QStringLiteral("EX"));
    }
    // The result is recomputed in any state, but PROCEDENCIA is only filled on a new row. With no
    // query row it is emptied; otherwise the column is chosen by the parameter, where null or 0
    // means the destination's plain description.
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

// Runs the checks in a fixed order before a row is stored. Only inserts are allowed. The result is
// recomputed first, then the reason must be present, active and visible at the point, and must not
// already exist for this animal and band. With REBAIXAMENTO_PROCEDENCIA on, the point must be set
// and the reason's visibility must fit it, and whole-animal points need band "AB". Warnings are
// left out during the marked-animal run, which collects the refusals itself.
void TF_ManutencaoBrincosDetalhe::cds_HistoricoAnomaliaBeforePost(data::ClientDataSet& DataSet)
{
    data::ClientDataSet& animal = *cds_Brincos;
    const QString brinco = F(animal, "NUMERO_BRINCO").asString();
    const double lote = F(animal, "ID_LOTE_ABATE").asFloat();
    const bool rebaixamento = ParametroLigado("REBAIXAMENTO_PROCEDENCIA");
    // Cancels the row and throws EAbort, so the post stops and nothing reaches the server.
    auto refuse = [&DataSet]() {
        DataSet.cancel();
        throw EAbort();
    };

    // AfterPost reads this flag to decide whether to add the DIA record and run the reprocessing.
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
    // Here the row is cancelled before the warning is shown, the reverse of the order refuse()
    // uses.
    if (motivo.isEmpty()) {
        DataSet.cancel();
        warn(QStringLiteral("Informe um Motivo!"));
        throw EAbort();
    }

    const QString ponto = F(DataSet, "PONTO_CONTROLE").asString().trimmed();
    {
        data::Query q(mainConnection());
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
        // For "CUR" the condition becomes "NVL(ATIVO, 1) = 1 AND VISIBILIDADE IN (  'A', 'P' )".
        // Every other point accepts visibility 'A' or 'B'. A null from BuscaValor means no active
        // reason matched.
        const QString lista = ponto == QLatin1String("CUR") ? QStringLiteral(" 'A', 'P' ") : QStringLiteral("'A', 'B'");
        const QVariant sigla = BuscaValor(QStringLiteral("ARVEN_PEC.MOTIVO_DESCLASSIFICACAO"), QStringLiteral("SIGLA"),
                                          QStringLiteral("SIGLA"), motivo,
                                          QStringLiteral("NVL(ATIVO, 1) = 1 AND VISIBILIDADE IN ( ") + lista + QStringLiteral(")"));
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
    // When UTILIZA_DESCLASSIFICACAO_BANDA is 0, the band is forced to "AB". When the parameter is
    // null, the band is left as entered.
    const QVariant bandas = parametro("UTILIZA_DESCLASSIFICACAO_BANDA");
    if (!data::isNull(bandas) && data::valueToFloat(bandas) == 0) F(DataSet, "BANDA").setValue(QStringLiteral("AB"));
}

// Q_InseriAnomaliaDIA adds the DIA history row and flags the DIA only when that DIA has no row yet
// for the reason, so running it a second time changes nothing. The parameter types are set once
// here because the statements are reused with new values on each call.
void TF_ManutencaoBrincosDetalhe::buildStorageStatements()
{
    // No commit of its own: it is part of the action that runs it.
    Q_InseriAnomaliaDIA = makeQuery(QStringLiteral("Q_InseriAnomaliaDIA"), QStringLiteral(
        "DECLARE\n"
        "  CURSOR C_HISTORICO IS\n"
        "    SELECT 1 FROM ARVEN_PEC.HISTORICO_ANOMALIA_DIA\n"
        "     WHERE ID_DIA = :ID_DIA AND MOTIVO_DESCLASSIFICACAO = :MOTIVO;\n"
        "  V_EXISTE NUMBER;\n"
        "BEGIN\n"
        "  OPEN C_HISTORICO;\n"
        "  FETCH C_HISTORICO INTO V_EXISTE;\n"
        "  IF C_HISTORICO%NOTFOUND THEN\n"
        "    INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA_DIA\n"
        "      (ID_HISTORICO_ANOMALIA_DIA, ID_DIA, RESULTADO_CLASSIFICACAO, MOTIVO_DESCLASSIFICACAO)\n"
        "    VALUES (ARVEN_PEC.SQ_HISTORICO_ANOMALIA_DIA.NEXTVAL, :ID_DIA, :RESULTADO_CLASSIFICACAO, :MOTIVO);\n"
        "    UPDATE ARVEN_PEC.DIA SET DESCLASSIFICADO = 1, MOTIVO_DESCLASSIFICACAO = :MOTIVO WHERE ID_DIA = :ID_DIA;\n"
        "  END IF;\n"
        "  CLOSE C_HISTORICO;\n"
        "END;\n"));
    Q_InseriAnomaliaDIA->paramByName(QStringLiteral("ID_DIA")).setDataType(data::FieldType::Float);
    Q_InseriAnomaliaDIA->paramByName(QStringLiteral("MOTIVO")).setDataType(data::FieldType::String);
    Q_InseriAnomaliaDIA->paramByName(QStringLiteral("RESULTADO_CLASSIFICACAO")).setDataType(data::FieldType::String);
    Q_ReprocessaPontosControle = makeQuery(QStringLiteral("Q_ReprocessaPontosControle"), QStringLiteral(
        "BEGIN\n"
        "  ARVEN_PEC.PKG_HISTORICO_ANOMALIA.REPROCESSA_ANOMALIAS(:p_id_registro_abate);\n"
        "END;\n"));
    Q_ReprocessaPontosControle->paramByName(QStringLiteral("p_id_registro_abate")).setDataType(data::FieldType::Float);
}

// Runs the prepared DIA statement for one DIA and reason, inside whatever transaction is open.
void TF_ManutencaoBrincosDetalhe::insereAnomaliaDia(double idDia, const QVariant& resultado, const QString& motivo)
{
    data::Query& q = *Q_InseriAnomaliaDIA;
    q.paramByName(QStringLiteral("ID_DIA")).setAsFloat(idDia);
    q.paramByName(QStringLiteral("MOTIVO")).setAsString(motivo);
    q.paramByName(QStringLiteral("RESULTADO_CLASSIFICACAO")).setValue(resultado);
    q.execSQL();
}

void TF_ManutencaoBrincosDetalhe::cds_HistoricoAnomaliaAfterPost(data::ClientDataSet& DataSet)
{
    // Posting the animal below may reload this list: keep what was stored.
    const QString ponto = F(DataSet, "PONTO_CONTROLE").asString();
    const QVariant resultado = F(DataSet, "RESULTADO_CLASSIFICACAO").value();
    const QString motivo = F(DataSet, "MOTIVO_DESCLASSIFICACAO").asString();
    const double idAnimal = F(DataSet, "ID_REGISTRO_ABATE").asFloat();
    const QVariant idDia = F(*cds_Brincos, "ID_DIA").value();
    // vModoInsert was set by BeforePost for this row; it is copied before the animal's post can
    // trigger anything else.
    const bool novo = vModoInsert;

    if (!editing(*cds_OcorrenciaQualidade)) {
        cxGridGTA->setEnabled(true);
        Panel2->setEnabled(true);
    }
    // The anomaly and all that follows from it for this animal (the DIA
    // check, its leading reason, its DIA's record, the server's
    // reprocessing) are stored together or not at all. In a run over the
    // marked animals this joins that animal's own transaction.
    data::ActionTransaction action(*mainConnection());
    try {
        // Sends every pending change of the anomaly list to the server; -1 allows no errors.
        DataSet.applyUpdates(-1);
        if (!editing(*cds_Brincos)) cds_Brincos->edit();
        // The DIA checks run only for traceability version 2.
        if (vVersaoRastreabilidade == 2) {
            DefineValidacoesDIA();
            ValidaDadosDIA();
        }
        // The leading reason is read from the server after the new anomaly is applied, and is
        // empty when the query returns no row.
        QString principal;
        {
            data::Query& q = *Q_VerificaDesclassificacao;
            q.close();
            q.paramByName(QStringLiteral("id_registro_abate")).setAsFloat(idAnimal);
            q.open();
            if (!q.eof()) principal = q.fieldByName(QStringLiteral("motivo_desclassificacao")).asString();
            q.close();
        }
        if (editing(*cds_Brincos)) cds_Brincos->post();
        AtualizaMotivoRegistro(principal, idAnimal);
        // The DIA record is written here only for a new "CUR" anomaly outside the marked run, and
        // only for an animal with an ID_DIA above 0. Inside the run, insereAnomaliaMarcados writes
        // it before the post instead.
        if (novo && !vInserindoVariasAnomalia && ponto == QLatin1String("CUR") && !data::isNull(idDia)
            && data::valueToFloat(idDia) > 0)
            insereAnomaliaDia(data::valueToFloat(idDia), resultado, motivo);
        if (novo) {
            Q_ReprocessaPontosControle->paramByName(QStringLiteral("p_id_registro_abate")).setAsFloat(idAnimal);
            Q_ReprocessaPontosControle->execSQL();
        }
        action.commit();
    } catch (...) {
        // Only the transaction that began the action undoes it and restores the lists. Inside a
        // marked run, the loop's own catch does that.
        if (action.owner()) {
            action.rollback();
            vInserindoEmMultiplosRegistrosAnomalias = false;
            showStoredAnimal();
            // The dataset puts the operator's row back open, to be saved
            // again: the animal cannot change under it.
            if (!vInserindoVariasAnomalia) {
                cxGridGTA->setEnabled(false);
                Panel2->setEnabled(false);
            }
        }
        // Rethrown so that the post fails and the operator sees the error.
        throw;
    }
    // The starting animal is stored whole before the marked animals are
    // walked, each of them in a transaction of its own.
    if (novo && !vInserindoVariasAnomalia) {
        if (vInserindoEmMultiplosRegistrosAnomalias) insereAnomaliaMarcados();
        // The list was read before the reprocessing: show the destinations
        // the server has just stored in the "Procedência" column.
        reloadAnomalies();
    }
}

void TF_ManutencaoBrincosDetalhe::showStoredAnimal()
{
    // After an action was undone the lists still hold what it changed on
    // the way; they are read again from what is stored. A reload that
    // fails too must not hide the action's own error.
    try {
        cds_HistoricoAnomalia->cancelUpdates();
        if (editing(*cds_Brincos)) cds_Brincos->cancel();
        const QVariant atual = currentAnimal();
        // The animal's id is refreshed before the reload, so the reload returns to the same
        // animal.
        if (!data::isNull(atual)) id_registro_abate = data::valueToFloat(atual);
        RecarregaRegistros();
    } catch (...) {
    }
}

// Copies the stored anomaly onto every marked animal. Its reason, result, point and band are kept
// in MotivoDesclassificacao, because the list's current row changes on each insert. The snapshot
// and the multi-record flag are cleared on both the normal and the error path.
void TF_ManutencaoBrincosDetalhe::insereAnomaliaMarcados()
{
    data::ClientDataSet& tab = *cds_HistoricoAnomalia;
    delete MotivoDesclassificacao;
    MotivoDesclassificacao = new TMotivoDesclassificacao{F(tab, "MOTIVO_DESCLASSIFICACAO").asString(),
                                                         F(tab, "RESULTADO_CLASSIFICACAO").asString(),
                                                         F(tab, "PONTO_CONTROLE").asString(), F(tab, "BANDA").asString()};
    QStringList recusados;
    auto cleanup = [&]() {
        delete MotivoDesclassificacao;
        MotivoDesclassificacao = nullptr;
        vInserindoEmMultiplosRegistrosAnomalias = false;
    };
    try {
        forEachMarkedAnimal(QStringLiteral("Gerando Anomalias"), [&](const MarkedAnimal& r) {
            // A copy, so that each animal gets the same values even if the shared pointer is
            // replaced during the run.
            const TMotivoDesclassificacao m = *MotivoDesclassificacao;
            // Each animal is stored whole or not at all (its DIA's record,
            // the anomaly and what follows from it): a line stopped
            // half-way can be run again and goes on where it stopped.
            data::ActionTransaction action(*mainConnection());
            try {
                // Set before the insert, so that AfterInsert skips the question and BeforePost
                // stays silent for this animal.
                vInserindoVariasAnomalia = true;
                tab.insert();
                F(tab, "ID_REGISTRO_ABATE").setValue(r.id);
                F(tab, "RESULTADO_CLASSIFICACAO").setValue(m.RESULTADO);
                F(tab, "MOTIVO_DESCLASSIFICACAO").setValue(m.SIGLA);
                F(tab, "PONTO_CONTROLE").setValue(m.PONTO_CONTROLE);
                F(tab, "BANDA").setValue(m.BANDA);
                vUltimoPontoControle = m.PONTO_CONTROLE;
                // The DIA record is written before the post, so that it falls inside this animal's
                // transaction together with the anomaly.
                if (m.PONTO_CONTROLE == QLatin1String("CUR") && !data::isNull(r.idDia)
                    && data::valueToFloat(r.idDia) > 0)
                    insereAnomaliaDia(data::valueToFloat(r.idDia), m.RESULTADO, m.SIGLA);
                tab.post();
                action.commit();
            } catch (...) {
                // One refusal must not stop a whole line of animals; the
                // ones that already had the reason need no word.
                action.rollback();
                // The row and its unapplied change are dropped, so that the next animal starts
                // from a clean list.
                if (editing(tab)) tab.cancel();
                tab.cancelUpdates();
                if (editing(*cds_Brincos)) cds_Brincos->cancel();
                // An animal that already carries this reason and band is refused by the duplicate
                // check, but it is not listed. If the starting animal is marked, that is what
                // happens to it.
                if (!ExisteAnomalia(m.SIGLA, m.BANDA, data::valueToFloat(r.id)))
                    recusados << data::valueToString(r.cracha);
            }
            // Reset after each animal, whether its post worked or failed.
            vInserindoVariasAnomalia = false;
        });
    } catch (...) {
        cleanup();
        throw;
    }
    cleanup();
    // With two refused animals, the message reads "2 animal(is)" followed by their two crachá
    // values joined with ", ".
    if (!recusados.isEmpty())
        ui::MessageBox(QStringLiteral("A anomalia não foi gerada para %1 animal(is) marcado(s): %2")
                           .arg(recusados.size())
                           .arg(recusados.join(QStringLiteral(", "))),
                       ui::kCaptionInformacao, ui::MB_OK | ui::MB_ICONINFORMATION);
}

// Posts a pending anomaly, then closes and reopens the list so that it is read again from the
// server.
void TF_ManutencaoBrincosDetalhe::SpeedButton1Click()
{
    if (editing(*cds_HistoricoAnomalia)) cds_HistoricoAnomalia->post();
    cds_HistoricoAnomalia->close();
    cds_HistoricoAnomalia->open();
}

}  // namespace arven
