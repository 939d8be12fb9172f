// The animal row against its DIA in traceability version 2
// (U_ManutencaoBrincosDetalhe: DefineValidacoesDIA, ValidaDadosDIA,
// ExcedeQuantidadeSexo). First the duplicate refusals (a DIA or ear tag
// already used on the slaughter date), which write nothing; then the four
// DIA motives: an ear tag other than the DIA number, a sex, age range or
// breed other than the DIA's records an anomaly at the bleeding rail when
// the lot's origin disqualifies by that motive, and takes it away again
// when the difference is gone.
#include "eartag/lot_detail_window.h"

#include "eartag/dataset_shorthands.h"
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/data/value_compare.h"
#include "platform/ui/dialogs.h"

namespace arven {

namespace {

// These four codes are stored as MOTIVO_DESCLASSIFICACAO in the anomaly history and passed as
// sigla_motivo to Q_MotivoDesclassifica. The DIA code is also written literally in group 2 of
// Q_VerificaDesclassificacao, so the two must stay equal.
const QString kMotivoDia = QStringLiteral("B#D.I.A.");
const QString kMotivoSexo = QStringLiteral("S#D.I.A.");
const QString kMotivoIdade = QStringLiteral("I#D.I.A.");
const QString kMotivoRaca = QStringLiteral("R#D.I.A.");

using eartag::isOne;
using eartag::numberOrZero;

}  // namespace

// Every parameter gets its data type here, before any value is bound. Some are later bound to an
// empty QVariant, such as ID_DIA or NUMERO_BRINCO in Q_RegistroAbate, or IDADE_MESES when there is
// no DIA.
void TF_ManutencaoBrincosDetalhe::buildDiaStatements()
{
    // Finds the DIA only among those of the lot's GTAs. It matches either the whole number or the
    // six characters from position 10. Age in months falls back to months since birth, and IDADE
    // is the highest ID_IDADE whose range contains it, so overlapping ranges resolve to the larger
    // id.
    Q_VerificaDia = makeQuery(QStringLiteral("Q_VerificaDia"), QStringLiteral(
        "SELECT D.ID_DIA, D.SEXO, D.ID_IDADE,\n"
        "       NVL(D.IDADE_MESES, TRUNC(MONTHS_BETWEEN(SYSDATE, D.DATA_NASCIMENTO))) IDADE_MESES,\n"
        "       D.ID_RACA, R.DESCRICAO DESCRICAO_RACA,\n"
        "       (SELECT MAX(I.ID_IDADE) FROM ARVEN_PEC.IDADE I\n"
        "         WHERE NVL(D.IDADE_MESES, TRUNC(MONTHS_BETWEEN(SYSDATE, D.DATA_NASCIMENTO))) BETWEEN I.MESES_INICIO AND I.MESES_FIM) IDADE\n"
        "  FROM ARVEN_PEC.DIA D, ARVEN_PEC.GTA G, ARVEN_PEC.RECEBIMENTO_GADO RG, ARVEN_PEC.ITEM_RECEBIMENTO_GADO IR,\n"
        "       ARVEN_PEC.LOTE_ABATE_CURRAL C, ARVEN_PEC.RACA R\n"
        " WHERE D.ID_GTA = G.ID_GTA\n"
        "   AND G.ID_RECEBIMENTO_GADO = RG.ID_RECEBIMENTO_GADO\n"
        "   AND RG.ID_RECEBIMENTO_GADO = IR.ID_RECEBIMENTO_GADO\n"
        "   AND IR.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO\n"
        "   AND C.ID_LOTE_ABATE = :LOTE\n"
        "   AND D.ID_RACA = R.ID_RACA(+)\n"
        "   AND (D.NUMERO_DIA = :DIA OR SUBSTR(D.NUMERO_DIA, 10,6) = :DIA)\n"));
    Q_VerificaDia->paramByName(QStringLiteral("LOTE")).setDataType(data::FieldType::Float);
    Q_VerificaDia->paramByName(QStringLiteral("DIA")).setDataType(data::FieldType::String);

    // Any row here means another slaughter record on the same date, other than this one, already
    // holds the DIA or the ear tag. In ear-tag mode, ear tags that are traceability codes of the
    // lot's destination may repeat and are never counted.
    Q_RegistroAbate = makeQuery(QStringLiteral("Q_RegistroAbate"), QStringLiteral(
        "SELECT R.ID_REGISTRO_ABATE, COUNT(*) QUANTIDADE\n"
        "  FROM ARVEN_PEC.REGISTRO_ABATE R, ARVEN_PEC.LOTE_ABATE L\n"
        " WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
        "   AND R.DATA_ABATE = :DATA_ABATE\n"
        "   AND R.ID_REGISTRO_ABATE <> :ID_REGISTRO_ABATE\n"
        "   AND ((:TIPO = 'BRINCO' AND R.NUMERO_BRINCO = :NUMERO_BRINCO\n"
        "         AND R.NUMERO_BRINCO NOT IN (SELECT V.IDENTIFICACAO_SIGLA FROM ARVEN_PEC.V_SIGLA_IDENT_RASTREABILIDADE V\n"
        "                                      WHERE V.ID_DESTINO_PROCEDENCIA = L.ID_DESTINO_ABATE))\n"
        "     OR (:TIPO = 'DIA' AND R.ID_DIA = :ID_DIA))\n"
        " GROUP BY R.ID_REGISTRO_ABATE\n"));
    Q_RegistroAbate->paramByName(QStringLiteral("TIPO")).setDataType(data::FieldType::String);
    Q_RegistroAbate->paramByName(QStringLiteral("DATA_ABATE")).setDataType(data::FieldType::Date);
    Q_RegistroAbate->paramByName(QStringLiteral("NUMERO_BRINCO")).setDataType(data::FieldType::String);
    Q_RegistroAbate->paramByName(QStringLiteral("ID_REGISTRO_ABATE")).setDataType(data::FieldType::Float);
    Q_RegistroAbate->paramByName(QStringLiteral("ID_DIA")).setDataType(data::FieldType::Float);

    // MES picks the lookup: 1 finds the range containing IDADE_MESES, and 0 finds the range by
    // CODIGO_IDADE. The other branch is false, so only one applies.
    Q_PsqIdade = makeQuery(QStringLiteral("Q_PsqIdade"), QStringLiteral(
        "SELECT ID_IDADE FROM ARVEN_PEC.IDADE\n"
        " WHERE (:MES = 1 AND :IDADE_MESES BETWEEN MESES_INICIO AND MESES_FIM)\n"
        "    OR (:MES = 0 AND CODIGO_IDADE = :CODIGO_IDADE)\n"));
    for (const char* p : {"MES", "IDADE_MESES", "CODIGO_IDADE"})
        Q_PsqIdade->paramByName(QString::fromLatin1(p)).setDataType(data::FieldType::Float);

    // This lot's males and females already recorded on the server. With no records, the single
    // result row holds nulls rather than being empty.
    Q_FaixaAnimaisAbatidos = makeQuery(QStringLiteral("Q_FaixaAnimaisAbatidos"), QStringLiteral(
        "SELECT SUM(DECODE(SEXO, 'M', 1, 0)) QTD_MACHO, SUM(DECODE(SEXO, 'F', 1, 0)) QTD_FEMEA\n"
        "  FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_LOTE_ABATE = :ID_LOTE_ABATE\n"));
    Q_FaixaAnimaisAbatidos->paramByName(QStringLiteral("ID_LOTE_ABATE")).setDataType(data::FieldType::Float);

    // Males and females declared by the lot's GTAs, across the five range columns. NVL makes a
    // missing range count as 0 in the totals.
    Q_Gta = makeQuery(QStringLiteral("Q_Gta"), QStringLiteral(
        "SELECT SUM(G.FAIXA1_M) FAIXA1_M, SUM(G.FAIXA2_M) FAIXA2_M, SUM(G.FAIXA3_M) FAIXA3_M, SUM(G.FAIXA4_M) FAIXA4_M, SUM(G.FAIXA5_M) FAIXA5_M,\n"
        "       SUM(G.FAIXA1_F) FAIXA1_F, SUM(G.FAIXA2_F) FAIXA2_F, SUM(G.FAIXA3_F) FAIXA3_F, SUM(G.FAIXA4_F) FAIXA4_F, SUM(G.FAIXA5_F) FAIXA5_F,\n"
        "       SUM(NVL(G.FAIXA1_M,0) + NVL(G.FAIXA2_M,0) + NVL(G.FAIXA3_M,0) + NVL(G.FAIXA4_M,0) + NVL(G.FAIXA5_M,0)) QTD_MACHO,\n"
        "       SUM(NVL(G.FAIXA1_F,0) + NVL(G.FAIXA2_F,0) + NVL(G.FAIXA3_F,0) + NVL(G.FAIXA4_F,0) + NVL(G.FAIXA5_F,0)) QTD_FEMEA\n"
        "  FROM ARVEN_PEC.GTA G\n"
        " WHERE G.ID_GTA IN (SELECT DISTINCT G2.ID_GTA\n"
        "                      FROM ARVEN_PEC.LOTE_ABATE L, ARVEN_PEC.LOTE_ABATE_CURRAL C, ARVEN_PEC.ITEM_RECEBIMENTO_GADO I,\n"
        "                           ARVEN_PEC.RECEBIMENTO_GADO R, ARVEN_PEC.GTA G2\n"
        "                     WHERE L.ID_LOTE_ABATE = C.ID_LOTE_ABATE\n"
        "                       AND C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO\n"
        "                       AND I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO\n"
        "                       AND R.ID_RECEBIMENTO_GADO = G2.ID_RECEBIMENTO_GADO\n"
        "                       AND L.ID_LOTE_ABATE = :ID_LOTE_ABATE)\n"));
    Q_Gta->paramByName(QStringLiteral("ID_LOTE_ABATE")).setDataType(data::FieldType::Float);

    // The animal's recorded reasons, ranked: reasons that some typification records (1), the DIA
    // ear-tag code (2), then all others (3). Ordering by group then reason makes the first row the
    // leading reason. The IS NOT NULL is needed because a null inside NOT IN would make group 3
    // match nothing.
    Q_VerificaDesclassificacao = makeQuery(QStringLiteral("Q_VerificaDesclassificacao"), QStringLiteral(
        "SELECT 1 GRUPO, H.MOTIVO_DESCLASSIFICACAO\n"
        "  FROM ARVEN_PEC.HISTORICO_ANOMALIA H\n"
        " WHERE H.ID_REGISTRO_ABATE = :id_registro_abate\n"
        "   AND H.MOTIVO_DESCLASSIFICACAO IN (SELECT T.MOTIVO_DESCLASSIFICACAO FROM ARVEN_PEC.TIPIFICACAO_GADO T)\n"
        "UNION\n"
        "SELECT 2 GRUPO, H.MOTIVO_DESCLASSIFICACAO\n"
        "  FROM ARVEN_PEC.HISTORICO_ANOMALIA H\n"
        " WHERE H.ID_REGISTRO_ABATE = :id_registro_abate\n"
        "   AND H.MOTIVO_DESCLASSIFICACAO = 'B#D.I.A.'\n"
        "UNION\n"
        "SELECT 3 GRUPO, H.MOTIVO_DESCLASSIFICACAO\n"
        "  FROM ARVEN_PEC.HISTORICO_ANOMALIA H\n"
        " WHERE H.ID_REGISTRO_ABATE = :id_registro_abate\n"
        "   AND H.MOTIVO_DESCLASSIFICACAO NOT IN (SELECT T.MOTIVO_DESCLASSIFICACAO FROM ARVEN_PEC.TIPIFICACAO_GADO T\n"
        "                                          WHERE T.MOTIVO_DESCLASSIFICACAO IS NOT NULL)\n"
        "ORDER BY 1, 2\n"));
    Q_VerificaDesclassificacao->paramByName(QStringLiteral("id_registro_abate")).setDataType(data::FieldType::Float);
}

// Decides which DIA motives this save checks and which classification result each records. It sets
// the validaAnomalia*, resultado* and formaClassificacao values that validaDadosDIAMotivos reads.
void TF_ManutencaoBrincosDetalhe::DefineValidacoesDIA()
{
    data::ClientDataSet& row = *cds_Brincos;
    // Reset first, so a motive that no rule selects stays unchecked with an empty result.
    validaAnomaliaDIA = validaAnomaliaSEXO = validaAnomaliaIDADE = validaAnomaliaRACA = false;
    resultadoDesclassificacaoDIA.clear();
    resultadoDesclassificacaoSexo.clear();
    resultadoDesclassificacaoIdade.clear();
    resultadoDesclassificacaoRaca.clear();

    auto old = [&](const char* f) { return row.fieldByName(QString::fromLatin1(f)).oldValue(); };
    auto cur = [&](const char* f) { return row.fieldByName(QString::fromLatin1(f)).value(); };
    // A changed DIA number rechecks every motive. On an insert with a DIA, the old value is null
    // and the new one is not, so all four are considered.
    const bool diaMudou = !data::sameValue(old("NUMERO_DIA"), cur("NUMERO_DIA"));
    // Apart from a DIA change, a field counts as changed only if it had an old value. A field
    // filled for the first time does not trigger its motive.
    auto mudou = [&](const char* f, const QVariant& atual) {
        return diaMudou || (!data::isNull(old(f)) && !data::sameValue(old(f), atual));
    };
    // Does the lot's origin disqualify by the motive, and with which result?
    // A lot without a row (or without a destination) has no origin: "" as
    // the empty lot list gave.
    const QString origem = data::valueToString(lot_.origin);
    // Returns whether the origin has a rule for the motive. Only then are valida and resultado
    // overwritten; without a rule they keep their reset values.
    auto regra = [&](const QString& motivo, bool& valida, QString& resultado) {
        data::Query& q = *Q_MotivoDesclassifica;
        q.close();
        q.paramByName(QStringLiteral("sigla_destino")).setAsString(origem);
        q.paramByName(QStringLiteral("sigla_motivo")).setAsString(motivo);
        q.open();
        const bool found = !q.eof();
        if (found) {
            valida = isOne(q.fieldByName(QStringLiteral("DESCLASSIFICA")));
            resultado = q.fieldByName(QStringLiteral("RESULTADO_CLASSIFICACAO")).asString();
        }
        q.close();
        return found;
    };

    // A DIA rule turns the other three checks on. The lines below can still turn one back off: a
    // changed sex whose rule has DESCLASSIFICA 0 sets validaAnomaliaSEXO to false again.
    if (mudou("NUMERO_BRINCO", cur("NUMERO_BRINCO")) && regra(kMotivoDia, validaAnomaliaDIA, resultadoDesclassificacaoDIA)) {
        // Another DIA or ear tag: sex, age and breed are compared as well.
        validaAnomaliaSEXO = validaAnomaliaIDADE = validaAnomaliaRACA = true;
    }
    if (mudou("SEXO", cur("SEXO"))) regra(kMotivoSexo, validaAnomaliaSEXO, resultadoDesclassificacaoSexo);
    if (mudou("ID_IDADE", numberOrZero(cur("ID_IDADE")))) regra(kMotivoIdade, validaAnomaliaIDADE, resultadoDesclassificacaoIdade);
    if (mudou("ID_RACA", cur("ID_RACA"))) regra(kMotivoRaca, validaAnomaliaRACA, resultadoDesclassificacaoRaca);
    // Sex is judged against the DIA only when the DIA motive disqualifies; otherwise it is judged
    // against the GTAs' counts.
    formaClassificacao = validaAnomaliaDIA ? QStringLiteral("DIA") : QStringLiteral("GTA");
}

void TF_ManutencaoBrincosDetalhe::ValidaDadosDIA()
{
    // Duplicates are checked first. Their abort happens before any anomaly is written or removed.
    validaDadosDIADuplicados();
    validaDadosDIAMotivos();
}

void TF_ManutencaoBrincosDetalhe::validaDadosDIADuplicados()
{
    data::ClientDataSet& row = *cds_Brincos;
    // Cleared here even when the duplicate check returns early, so the motive phase starts from
    // false.
    desclassificaDIA = desclassificaSEXO = desclassificaIDADE = desclassificaRACA = false;

    const QString numeroDia = row.fieldByName(QStringLiteral("NUMERO_DIA")).asString();
    data::Query& dia = *Q_VerificaDia;
    dia.close();
    dia.paramByName(QStringLiteral("DIA")).setAsString(numeroDia);
    dia.paramByName(QStringLiteral("LOTE")).setValue(lot_.lotId);
    dia.open();
    // Kept open: the second phase compares the row with this DIA.

    const data::DataSetField& idDia = row.fieldByName(QStringLiteral("ID_DIA"));
    const data::DataSetField& brinco = row.fieldByName(QStringLiteral("NUMERO_BRINCO"));
    // For an inserted row the old ID_DIA is not compared, so any found DIA is tested.
    const bool novo = row.state() == data::DataSetState::Insert;
    // Without a DIA of the lot ("Sem DIA") there is no DIA to test, but an
    // ear tag is still one animal's only: it is tested all the same.
    const bool outroDia = !dia.eof() && (novo || !data::sameValue(idDia.oldValue(), idDia.value()));
    const bool outroBrinco = !data::sameValue(brinco.oldValue(), brinco.value());
    // Neither the DIA nor the ear tag changed, so no lookup is needed.
    if (!outroDia && !outroBrinco) return;

    data::Query& q = *Q_RegistroAbate;
    q.close();
    // The DIA takes precedence. If both changed, only the DIA is tested, and the ear tag is tested
    // only when no DIA applies.
    q.paramByName(QStringLiteral("TIPO")).setAsString(outroDia ? QStringLiteral("DIA") : QStringLiteral("BRINCO"));
    // The id comes from the DIA found by number, not from the row's own ID_DIA, which may still
    // hold the old one.
    q.paramByName(QStringLiteral("ID_DIA")).setValue(outroDia ? dia.fieldByName(QStringLiteral("ID_DIA")).value() : QVariant());
    q.paramByName(QStringLiteral("NUMERO_BRINCO")).setValue(outroDia ? QVariant() : QVariant(brinco.asString()));
    q.paramByName(QStringLiteral("DATA_ABATE")).setValue(row.fieldByName(QStringLiteral("DATA_ABATE")).value());
    q.paramByName(QStringLiteral("ID_REGISTRO_ABATE")).setValue(row.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).value());
    q.open();
    const bool usado = !q.eof();
    q.close();
    if (!usado) return;
    const QString text = outroDia ? QStringLiteral("O DIA \"%1\" já existe!").arg(numeroDia)
                                  : QStringLiteral("O Brinco \"%1\" já existe!").arg(brinco.asString());
    ui::MessageBox(text, ui::kCaptionAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
    // Aborts the save after the warning; the duplicate phase writes nothing.
    throw EAbort();
}

// Computes whether each motive differs, then settles the checked ones in order: DIA, sex, age,
// breed.
void TF_ManutencaoBrincosDetalhe::validaDadosDIAMotivos()
{
    data::ClientDataSet& row = *cds_Brincos;
    data::Query& dia = *Q_VerificaDia;
    auto doDia = [&](const char* f) {
        return dia.active() && !dia.eof() ? dia.fieldByName(QString::fromLatin1(f)).value() : QVariant();
    };
    const QString brinco = row.fieldByName(QStringLiteral("NUMERO_BRINCO")).asString();

    // The ear tag is the DIA number, or the destination's SB-EX code.
    desclassificaDIA = brinco != row.fieldByName(QStringLiteral("NUMERO_DIA")).asString()
                       && brinco != SiglaRastreabilidade.SB_EX;
    // Sex (by the DIA, or by the GTAs' counts), breed, age range.
    if (validaAnomaliaSEXO) {
        // In GTA mode, sex disqualifies only when recording this animal would exceed the GTAs'
        // declared count for its sex.
        desclassificaSEXO = formaClassificacao != QLatin1String("DIA")
                                ? ExcedeQuantidadeSexo(QStringLiteral("SEXO"))
                                : data::valueToString(doDia("SEXO")) != row.fieldByName(QStringLiteral("SEXO")).asString();
    }
    if (validaAnomaliaRACA)
        desclassificaRACA = numberOrZero(row.fieldByName(QStringLiteral("ID_RACA")).value()) != numberOrZero(doDia("ID_RACA"));
    if (validaAnomaliaIDADE) {
        data::Query& idade = *Q_PsqIdade;
        idade.close();
        idade.paramByName(QStringLiteral("MES")).setAsFloat(1);
        // The DIA's months select the range; CODIGO_IDADE is cleared because only the MES = 1
        // branch is meant to match.
        idade.paramByName(QStringLiteral("IDADE_MESES")).setValue(doDia("IDADE_MESES"));
        idade.paramByName(QStringLiteral("CODIGO_IDADE")).clear();
        idade.open();
        const QVariant faixa = idade.eof() ? QVariant() : idade.fieldByName(QStringLiteral("ID_IDADE")).value();
        idade.close();
        // If no range contains the DIA's months, faixa is null and is compared as 0 against the
        // row's age range.
        desclassificaIDADE = numberOrZero(row.fieldByName(QStringLiteral("ID_IDADE")).value()) != numberOrZero(faixa);
    }

    // Settle the motives (each reads the animal's reasons when it
    // needs them); without a DIA only the ear-tag motive can hold.
    data::Query& v = *Q_VerificaDesclassificacao;
    v.close();
    // The parameter is bound once here; settleMotive reopens the query with it each time it needs
    // the current reasons.
    v.paramByName(QStringLiteral("id_registro_abate")).setValue(row.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).value());
    // Order matters: each disqualifying motive overwrites the row's MOTIVO_DESCLASSIFICACAO. If
    // the DIA and sex motives both disqualify, the row ends with the sex code.
    settleMotive(kMotivoDia, validaAnomaliaDIA, desclassificaDIA, resultadoDesclassificacaoDIA);
    // Placed after the DIA motive is settled, so a row without a DIA can still record the ear-tag
    // motive.
    if (row.fieldByName(QStringLiteral("ID_DIA")).isNull()) desclassificaIDADE = desclassificaRACA = desclassificaSEXO = false;
    settleMotive(kMotivoSexo, validaAnomaliaSEXO, desclassificaSEXO, resultadoDesclassificacaoSexo);
    settleMotive(kMotivoIdade, validaAnomaliaIDADE, desclassificaIDADE, resultadoDesclassificacaoIdade);
    settleMotive(kMotivoRaca, validaAnomaliaRACA, desclassificaRACA, resultadoDesclassificacaoRaca);
    // Left closed for the next save, which binds it again.
    v.close();
}

// Does nothing for an unchecked motive. A disqualifying one records its anomaly at CAL for band AB
// and becomes the row's motive. One that no longer holds has its anomaly removed, and the row
// falls back to the reason that remains.
void TF_ManutencaoBrincosDetalhe::settleMotive(const QString& motivo, bool valida, bool desclassifica,
                                               const QString& resultado)
{
    if (!valida) return;
    data::ClientDataSet& row = *cds_Brincos;
    data::DataSetField& motivoRow = row.fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO"));
    const double registro = row.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asFloat();
    if (desclassifica) {
        // The existence check keeps repeated saves from inserting the same anomaly twice; only a
        // new insert moves vUltimoPontoControle.
        if (!ExisteAnomalia(motivo, QStringLiteral("AB"), registro)) {
            InsereAnomalia(registro, resultado, motivo, QStringLiteral("CAL"), QStringLiteral("AB"));
            vUltimoPontoControle = QStringLiteral("CAL");
        }
        motivoRow.setValue(motivo);
        return;
    }
    // The animal's reasons as they are now: a motive settled just before may
    // have recorded one, and the motive falls back to what is really left.
    data::Query& v = *Q_VerificaDesclassificacao;
    v.close();
    v.open();
    // Removal is attempted whenever the animal has any reason, whether or not this motive is among
    // them. The query is then reopened to see what remains after the removal.
    if (!v.eof()) {
        MarcaAnomaliaManual(motivo, QStringLiteral("AB"), registro);
        ExcluiAnomalia(motivo, QStringLiteral("AB"), registro);
        v.close();
        v.open();
    }
    // The leading reason left: condemnations, then the ear tag, then the rest.
    if (v.eof()) motivoRow.clear();
    else motivoRow.setValue(v.fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).asString());
}

// Only the "SEXO" check exists; any other tipo returns false without querying.
bool TF_ManutencaoBrincosDetalhe::ExcedeQuantidadeSexo(const QString& tipo)
{
    if (tipo != QLatin1String("SEXO")) return false;
    data::ClientDataSet& row = *cds_Brincos;
    const QVariant lote = row.fieldByName(QStringLiteral("ID_LOTE_ABATE")).value();
    auto contagem = [&](data::Query& q) {
        q.close();
        q.paramByName(QStringLiteral("ID_LOTE_ABATE")).setValue(lote);
        q.open();
    };
    contagem(*Q_Gta);
    contagem(*Q_FaixaAnimaisAbatidos);
    // The server still counts the animal with the sex it had before the edit.
    int marcaMacho = 0, marcaFemea = 0;
    // Only an edited row subtracts its old sex. Example: the GTAs declare 10 males and 10 are
    // already recorded. Editing this animal from M to M gives 10+1-1 = 10, which does not exceed
    // 10. Editing it from F to M gives 10+1-0 = 11, which exceeds 10.
    if (row.state() == data::DataSetState::Edit) {
        const QString antes = data::valueToString(row.fieldByName(QStringLiteral("SEXO")).oldValue());
        marcaMacho = antes == QLatin1String("M") ? 1 : 0;
        marcaFemea = antes == QLatin1String("F") ? 1 : 0;
    }
    auto qtd = [](data::Query& q, const char* f) {
        return q.eof() ? 0.0 : numberOrZero(q.fieldByName(QString::fromLatin1(f)).value());
    };
    const QString sexo = row.fieldByName(QStringLiteral("SEXO")).asString();
    bool excede = false;
    // A sex other than M or F never exceeds.
    if (sexo == QLatin1String("M"))
        excede = qtd(*Q_FaixaAnimaisAbatidos, "QTD_MACHO") + 1 - marcaMacho > qtd(*Q_Gta, "QTD_MACHO");
    else if (sexo == QLatin1String("F"))
        excede = qtd(*Q_FaixaAnimaisAbatidos, "QTD_FEMEA") + 1 - marcaFemea > qtd(*Q_Gta, "QTD_FEMEA");
    // Both count queries are closed on every path, so the next call rebinds them from a closed
    // state.
    Q_Gta->close();
    Q_FaixaAnimaisAbatidos->close();
    return excede;
}

}  // namespace arven
