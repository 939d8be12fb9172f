// The editing rules of the animal list (U_ManutencaoBrincosDetalhe, cds_Brincos
// events): what a post completes from the lot, what it refuses and with which
// message, what it writes, how the change reaches the server and how the
// window reloads; a new row's numbering; the delete guard; the reconcile rule.
//
// Every refusal check of a post runs before any statement that writes. A
// post that counts is then one action (`postAction_`): its transaction
// starts before the rules' first write (cds_BrincosBeforePost) and holds
// the COMMITs of the blocks it runs; cds_BrincosAfterPost commits it once
// the row, the classification and the anomaly row waiting in the tab are
// written, and only then reads the lists again. A failure anywhere in
// between rolls all of it back: the dataset puts the row back in editing
// with what was posted (and keeps waiting changes waiting), and
// endFailedPost gives the window back the control point it started from.
// A deletion is one action in cds_BrincosAfterDelete.
//
// The lot's values come from the window's snapshot, whose row is read again
// before each post that counts (a lot gone from the list refuses the post).
// Null handling: a lot whose row was not read gives null values, as an
// empty lot list did; the lot list's absence, which raised here before, is
// now found once, when the window is shown.
#include "eartag/lot_detail_window.h"

#include "eartag/dataset_shorthands.h"
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/data/value_compare.h"
#include "platform/ui/dialogs.h"
#include "session/database_routines.h"
#include "session/global_library.h"

namespace arven {

namespace {

const QString kSemDia = QStringLiteral("Sem DIA");

using eartag::F;

bool changed(data::ClientDataSet& ds, const char* name)
{
    const data::DataSetField& f = F(ds, name);
    return !data::sameValue(f.oldValue(), f.value());
}

void runBlock(const QString& sql, const char* param, double value)
{
    data::Query q(mainConnection());
    q.setSQL(sql);
    q.paramByName(QString::fromLatin1(param)).setAsFloat(value);
    q.execSQL();
}

}  // namespace

void TF_ManutencaoBrincosDetalhe::buildPostingStatements()
{
    Q_ValidaIdade = makeQuery(QStringLiteral("Q_ValidaIdade"), QStringLiteral(
        "SELECT 1 IDADE\n"
        "  FROM ARVEN_PEC.ESPECIE_GADO E, ARVEN_PEC.GENERO G, ARVEN_PEC.GENERO_IDADE GI\n"
        " WHERE E.ID_GENERO = G.ID_GENERO\n"
        "   AND G.ID_GENERO = GI.ID_GENERO\n"
        "   AND E.ID_ESPECIE = :ID_ESPECIE\n"
        "   AND GI.ID_IDADE = :ID_IDADE\n"
        "UNION\n"
        "SELECT 1 IDADE\n"
        "  FROM ARVEN_PEC.ESPECIE_GADO E, ARVEN_PEC.GENERO G\n"
        " WHERE E.ID_GENERO = G.ID_GENERO\n"
        "   AND E.ID_ESPECIE = :ID_ESPECIE\n"
        "   AND NOT EXISTS (SELECT 1 FROM ARVEN_PEC.GENERO_IDADE GI WHERE GI.ID_GENERO = G.ID_GENERO)\n"));
    Q_ValidaIdade->paramByName(QStringLiteral("ID_ESPECIE")).setDataType(data::FieldType::Float);
    Q_ValidaIdade->paramByName(QStringLiteral("ID_IDADE")).setDataType(data::FieldType::Float);

    Q_SequencialAbate = makeQuery(QStringLiteral("Q_SequencialAbate"), QStringLiteral(
        "SELECT NVL(MAX(RA.SEQUENCIA_ABATE), 0) + 1 SEQUENCIAL_ABATE,\n"
        "       TO_CHAR(NVL(MAX(REPLACE(REPLACE(LPAD(SUBSTR(RA.CRACHA, 1, 4), 4, ' '), '.', ''), '/', '')), 0) + 1)\n"
        "         || '/' || TO_CHAR(NVL(MAX(RA.SEQUENCIA_ABATE), 0) + 1) CRACHA\n"
        "  FROM ARVEN_PEC.REGISTRO_ABATE RA\n"
        " WHERE RA.DATA_ABATE = :DATA\n"
        "   AND RA.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA, 0, RA.CODIGO_EMPRESA, :CODIGO_EMPRESA)\n"));
    Q_SequencialAbate->paramByName(QStringLiteral("DATA")).setDataType(data::FieldType::Date);
    Q_SequencialAbate->paramByName(QStringLiteral("CODIGO_EMPRESA")).setDataType(data::FieldType::Float);

    Q_VerificaCronologia = makeQuery(QStringLiteral("Q_VerificaCronologia"), QStringLiteral(
        "BEGIN\n"
        "  ARVEN_PEC.PKG_REGISTRO_ABATE.VERIFICA_CRONOLOGIA(:DIA, :NUMERO_BRINCO, :ID_LOTE_ABATE);\n"
        "  COMMIT;\n"
        "END;\n"));
    Q_VerificaCronologia->paramByName(QStringLiteral("DIA")).setDataType(data::FieldType::Float);
    Q_VerificaCronologia->paramByName(QStringLiteral("NUMERO_BRINCO")).setDataType(data::FieldType::String);
    Q_VerificaCronologia->paramByName(QStringLiteral("ID_LOTE_ABATE")).setDataType(data::FieldType::Float);

    Q_Desclassificacao = makeQuery(QStringLiteral("Q_Desclassificacao"), QStringLiteral(
        "SELECT T.CONDENACAO, T.MOTIVO_DESCLASSIFICACAO, T.ID_TIPIFICACAO_GADO,\n"
        "       DECODE(M.DESCLASSIFICA_DIF, 1, 'DIF', 'FIN') PONTO_CONTROLE\n"
        "  FROM ARVEN_PEC.TIPIFICACAO_GADO T, ARVEN_PEC.MOTIVO_DESCLASSIFICACAO M\n"
        " WHERE M.SIGLA(+) = T.MOTIVO_DESCLASSIFICACAO\n"
        "   AND T.ID_TIPIFICACAO_GADO = :id_tipificacao_gado\n"));
    Q_Desclassificacao->paramByName(QStringLiteral("id_tipificacao_gado")).setDataType(data::FieldType::Float);

    Q_Destino = makeQuery(QStringLiteral("Q_Destino"), QStringLiteral(
        "select sigla from ARVEN_PEC.DESTINO_ABATE where id_destino_abate = :id_destino_abate\n"));
    Q_Destino->paramByName(QStringLiteral("id_destino_abate")).setDataType(data::FieldType::Float);

    Q_MotivoDesclassifica = makeQuery(QStringLiteral("Q_MotivoDesclassifica"), QStringLiteral(
        "select dm.desclassifica, dm.resultado_classificacao\n"
        "  from ARVEN_PEC.DESTINO_ABATE_MOTIVO dm, ARVEN_PEC.DESTINO_ABATE d\n"
        " where dm.id_destino_abate = d.id_destino_abate\n"
        "   and dm.motivo_desclassificacao = :sigla_motivo\n"
        "   and d.sigla = :sigla_destino\n"));
    Q_MotivoDesclassifica->paramByName(QStringLiteral("sigla_motivo")).setDataType(data::FieldType::String);
    Q_MotivoDesclassifica->paramByName(QStringLiteral("sigla_destino")).setDataType(data::FieldType::String);

    cds_Brincos->afterPostFailed = [this](data::ClientDataSet&) { endFailedPost(); };
}

void TF_ManutencaoBrincosDetalhe::endFailedPost()
{
    if (!postAction_) return;
    postAction_.reset();  // rolls back whatever the post wrote
    vUltimoPontoControle = pointBeforePost_;
}

bool TF_ManutencaoBrincosDetalhe::RegistroAlterado(data::ClientDataSet& DataSet) const
{
    switch (DataSet.state()) {
    case data::DataSetState::Insert:
        return true;
    case data::DataSetState::Edit:
        for (const char* f : {"NUMERO_DIA", "NUMERO_BRINCO", "ID_TIPIFICACAO", "ID_TIPIFICACAO_B", "SITUACAO", "SEXO",
                              "ID_IDADE", "ID_RACA"})
            if (changed(DataSet, f)) return true;
        return false;
    default:
        return false;
    }
}

void TF_ManutencaoBrincosDetalhe::resolveDia(data::ClientDataSet& row)
{
    const QString numero = F(row, "NUMERO_DIA").asString();
    if (numero == kSemDia) {
        F(row, "ID_DIA").clear();
        return;
    }
    // An unchanged DIA keeps the id it was read with.
    if (!changed(row, "NUMERO_DIA")) return;
    // Only a DIA of the lot's GTAs (full number, or its six characters from
    // position 10) can identify one of its animals.
    data::Query& q = *Q_VerificaDia;
    q.close();
    q.paramByName(QStringLiteral("LOTE")).setValue(lot_.lotId);
    q.paramByName(QStringLiteral("DIA")).setAsString(numero);
    q.open();
    if (q.eof() || numero.isEmpty()) {
        ui::MessageBox(QStringLiteral("O DIA \"%1\" não pertence a este lote!").arg(numero), ui::kCaptionErro,
                       ui::MB_OK | ui::MB_ICONERROR);
        throw EAbort();
    }
    F(row, "ID_DIA").setValue(q.fieldByName(QStringLiteral("ID_DIA")).value());
}

void TF_ManutencaoBrincosDetalhe::checkEarTag(data::ClientDataSet& row)
{
    if (!changed(row, "NUMERO_BRINCO")) return;
    const QString brinco = F(row, "NUMERO_BRINCO").asString();
    bool blank = false;
    for (const QChar c : brinco) blank = blank || c.isSpace();
    if (blank || brinco != brinco.toUpper()) {
        ui::MessageBox(QStringLiteral("O Brinco \"%1\" é inválido: informe-o em maiúsculas e sem espaços.").arg(brinco),
                       ui::kCaptionErro, ui::MB_OK | ui::MB_ICONERROR);
        throw EAbort();
    }
}

void TF_ManutencaoBrincosDetalhe::checkAge(data::ClientDataSet& row)
{
    // A new row's age always counts as changed; an edited row's only when it
    // really changed (a row still without an age may be corrected otherwise).
    const data::DataSetField& idade = F(row, "ID_IDADE");
    if (row.state() != data::DataSetState::Insert && data::sameValue(idade.oldValue(), idade.value())) return;
    if (lot_.closed && Q_ParametrosCompraGado->active() && !Q_ParametrosCompraGado->eof()
        && Q_ParametrosCompraGado->fieldByName(QStringLiteral("ACERTO_POR_IDADE_ANIMAL")).asFloat() == 1) {
        ui::MessageDlg(QStringLiteral("Atenção! Não é possível alterar a Idade em Lotes com Abate Encerrado!"),
                       ui::DialogType::Warning, ui::mbOK);
        throw EAbort();
    }
    data::Query& q = *Q_ValidaIdade;
    q.close();
    q.paramByName(QStringLiteral("ID_ESPECIE")).setValue(F(row, "ID_ESPECIE").value());
    q.paramByName(QStringLiteral("ID_IDADE")).setValue(idade.value());
    q.open();
    const bool allowed = !q.eof();
    q.close();
    if (!allowed) {
        ui::MessageBox(QStringLiteral("Idade não permitida para o gênero informado"), ui::kCaptionErro,
                       ui::MB_OK | ui::MB_ICONERROR);
        throw EAbort();
    }
}

void TF_ManutencaoBrincosDetalhe::cds_BrincosBeforePost(data::ClientDataSet& DataSet)
{
    // A post that changed nothing the rules care about (the mark) runs no rule.
    if (!RegistroAlterado(DataSet)) {
        vAtualizarHistoricoAnomalia = false;
        return;
    }
    // The lot as it is now (closed or not, date, company): its row only.
    refreshLot();

    const bool editing = DataSet.state() == data::DataSetState::Edit;
    if (editing) {
        // Completions from the window and the lot.
        data::DataSetField& ponto = F(DataSet, "ULTIMO_PONTO_ATUALIZADO");
        if (ponto.asString() != vUltimoPontoControle) ponto.setValue(vUltimoPontoControle);
        resolveDia(DataSet);
        F(DataSet, "DATA_ABATE").setValue(lot_.slaughterDate);
        F(DataSet, "CODIGO_EMPRESA").setValue(lot_.company);
    }

    // Every refusal before anything is written.
    const bool bandsOn = ParametroLigado("UTILIZA_DESCLASSIFICACAO_BANDA");
    const bool destinoA = editing && changed(DataSet, "ID_TIPIFICACAO");
    const bool destinoB = editing && bandsOn && changed(DataSet, "ID_TIPIFICACAO_B");
    if (editing) checkEarTag(DataSet);
    if (destinoA) checkDestination(DataSet, false, bandsOn);
    if (destinoB) checkDestination(DataSet, true, bandsOn);
    if (editing && vVersaoRastreabilidade == 2) validaDadosDIADuplicados();
    checkAge(DataSet);

    // The writes, each one part of the post's action; a failure from here on
    // rolls them back (endFailedPost, fired by the dataset).
    if (!postAction_) {
        pointBeforePost_ = vUltimoPontoControle;
        postAction_.emplace(*mainConnection());
    }
    if (destinoA) writeDestination(DataSet, false, bandsOn);
    if (destinoB) writeDestination(DataSet, true, bandsOn);
    if (editing && vVersaoRastreabilidade == 2) {
        DefineValidacoesDIA();
        validaDadosDIAMotivos();
        // A DIA anomaly recorded now moves the animal's last point to the
        // bleeding rail; the row carries it to the server with this post.
        data::DataSetField& ponto = F(DataSet, "ULTIMO_PONTO_ATUALIZADO");
        if (ponto.asString() != vUltimoPontoControle) ponto.setValue(vUltimoPontoControle);
    }
}

void TF_ManutencaoBrincosDetalhe::applyAnimalChanges()
{
    reconcileMessage_.clear();
    // All or nothing: one refused change fails the action it is part of,
    // which rolls back what was written and puts the list back as it was.
    if (cds_Brincos->applyUpdates(0) == 0) return;
    throw EDatabaseError(reconcileMessage_);
}

void TF_ManutencaoBrincosDetalhe::cds_BrincosReconcileError(data::ClientDataSet&, data::ReconcileError& E,
                                                            data::UpdateKind, data::ReconcileAction& Action)
{
    // The message is raised once, by the apply step; the changes stay as
    // they were, for the failed action to put back.
    if (reconcileMessage_.isEmpty()) reconcileMessage_ = collisionMessage(E.message());
    Action = data::ReconcileAction::Skip;
}

void TF_ManutencaoBrincosDetalhe::cds_BrincosAfterPost(data::ClientDataSet& DataSet)
{
    // Nothing that counts: the change waits for the next post that counts.
    if (!vAtualizarHistoricoAnomalia) {
        vAtualizarHistoricoAnomalia = true;
        return;
    }
    const QVariant idDia = F(DataSet, "ID_DIA").value();
    const QString brinco = F(DataSet, "NUMERO_BRINCO").asString();
    const QVariant lote = F(DataSet, "ID_LOTE_ABATE").value();
    const double registro = F(DataSet, "ID_REGISTRO_ABATE").asFloat();

    // The rules wrote nothing (no destination or DIA change): the action
    // starts with the row.
    if (!postAction_) {
        pointBeforePost_ = vUltimoPontoControle;
        postAction_.emplace(*mainConnection());
    }

    // Every pending change, also those of posts that did not count.
    applyAnimalChanges();

    // The chronology check of traceability 1, for an animal with a DIA or tagged SB-EX.
    if (vVersaoRastreabilidade == 1 && lot_.chronology
        && (!data::isNull(idDia) || brinco == SiglaRastreabilidade.SB_EX)) {
        data::Query& q = *Q_VerificaCronologia;
        q.paramByName(QStringLiteral("DIA")).setAsFloat(data::isNull(idDia) ? 0.0 : data::valueToFloat(idDia));
        q.paramByName(QStringLiteral("NUMERO_BRINCO")).setAsString(brinco);
        q.paramByName(QStringLiteral("ID_LOTE_ABATE")).setValue(lote);
        q.execSQL();
    }

    // The server classifies the carcass again.
    runBlock(QStringLiteral("Begin \n  Arven_Pec.Pkg_Registro_Abate.Classifica_cronologia(:id_registro_abate); \nEnd;"),
             "id_registro_abate", registro);
    runBlock(QStringLiteral("Begin \n  Arven_Pec.Pkg_Registro_Abate.Classifica_PH(:id_registro_abate); \nEnd;"),
             "id_registro_abate", registro);

    // An anomaly row waiting in the tab is written too; should the post fail
    // from here on, it waits in the tab again as the operator left it.
    if (cds_HistoricoAnomalia->state() == data::DataSetState::Edit
        || cds_HistoricoAnomalia->state() == data::DataSetState::Insert) {
        const data::DataSetCheckpoint tab = cds_HistoricoAnomalia->checkpoint();
        try {
            cds_HistoricoAnomalia->post();
            if (cds_HistoricoAnomalia->applyUpdates(-1) > 0 || cds_HistoricoAnomalia->changeCount() > 0)
                throw EDatabaseError(QStringLiteral("A linha de anomalia não foi gravada."));
        } catch (...) {
            cds_HistoricoAnomalia->restore(tab);
            throw;
        }
    }

    // The action is whole: stored. What follows only reads. On PostgreSQL
    // a sequence place taken meanwhile by another station is refused only
    // here (the constraint is checked at commit): in the rule's words too.
    try {
        postAction_->commit();
    } catch (const EDatabaseError& e) {
        throw EDatabaseError(collisionMessage(e.message()));
    }
    postAction_.reset();

    // The choice lists follow the animal. The list itself is read again
    // once, by the reload below: a refresh before it would read the same
    // rows. The post stands whatever the reading does: a failure here is
    // told, not raised (raised, it would put the stored row back in editing).
    try {
        RefreshChoiceLists();
        // Back on the same animal.
        RecarregaRegistros();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ui::MessageDlg(QString::fromUtf8(e.what()), ui::DialogType::Error, ui::mbOK);
    }
}

void TF_ManutencaoBrincosDetalhe::cds_BrincosAfterInsert(data::ClientDataSet& DataSet)
{
    data::Query& q = *Q_SequencialAbate;
    q.close();
    q.paramByName(QStringLiteral("DATA")).setValue(lot_.selection.dayParam());
    q.paramByName(QStringLiteral("CODIGO_EMPRESA"))
        .setAsFloat(vTipoSequenciaAbate == QLatin1String("E") ? EmpresaAtual() : 0);
    q.open();
    F(DataSet, "ID_REGISTRO_ABATE").setValue(ProximoSequencial(QStringLiteral("ARVEN_PEC.SQ_REGISTRO_ABATE")));
    F(DataSet, "CODIGO_EMPRESA").setValue(lot_.company);
    F(DataSet, "DATA_ABATE").setValue(lot_.slaughterDate);
    F(DataSet, "ID_LOTE_ABATE").setValue(lot_.lotId);
    F(DataSet, "SEQUENCIA_ABATE").setValue(q.fieldByName(QStringLiteral("SEQUENCIAL_ABATE")).value());
    F(DataSet, "CRACHA").setValue(q.fieldByName(QStringLiteral("CRACHA")).value());
    F(DataSet, "MANUAL").setValue(1);
    F(DataSet, "CODIGO_IDADE").setValue(1);
    F(DataSet, "SEXO").setValue(QStringLiteral("M"));
}

void TF_ManutencaoBrincosDetalhe::cds_BrincosBeforeDelete(data::ClientDataSet& DataSet)
{
    const data::DataSetField& pesagem = F(DataSet, "ID_CARCACA_PESAGEM");
    if (!pesagem.isNull() && pesagem.asFloat() != 0) {
        ui::MessageDlg(QStringLiteral("Atenção! Esta etiqueta possui uma pesagem relacionada. Efetue o estorno pelo "
                                      "programa de pesagem!"),
                       ui::DialogType::Warning, ui::mbOK);
        throw EAbort();
    }
}

void TF_ManutencaoBrincosDetalhe::cds_BrincosAfterDelete(data::ClientDataSet&)
{
    // One action: the deletion (and any change still waiting) or nothing; a
    // failure puts the animal back in the list (the dataset restores it).
    data::ActionTransaction action(*mainConnection());
    applyAnimalChanges();
    action.commit();
}

void TF_ManutencaoBrincosDetalhe::DTVGtaColumn2PropertiesCloseUp()
{
    if (cds_Brincos->state() == data::DataSetState::Edit || cds_Brincos->state() == data::DataSetState::Insert)
        cds_Brincos->post();
}

}  // namespace arven
