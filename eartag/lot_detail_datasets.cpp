// The detail window's lists and single statements, all on the connection
// module's DBXConnection.
#include "eartag/lot_detail_window.h"

#include "platform/data/errors.h"
#include "session/global_library.h"

namespace arven {

namespace {

// The DIAs of the lot: DIA -> GTA -> reception -> reception item -> pen lot.
const QString kDiasDoLote = QStringLiteral(
    "  FROM ARVEN_PEC.DIA D, ARVEN_PEC.GTA G, ARVEN_PEC.RECEBIMENTO_GADO RG,\n"
    "       ARVEN_PEC.ITEM_RECEBIMENTO_GADO IRG, ARVEN_PEC.LOTE_ABATE_CURRAL L\n"
    " WHERE D.ID_GTA = G.ID_GTA\n"
    "   AND RG.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO\n"
    "   AND IRG.ID_RECEBIMENTO_GADO = RG.ID_RECEBIMENTO_GADO\n"
    "   AND L.ID_ITEM_RECEBIMENTO_GADO = IRG.ID_ITEM_RECEBIMENTO_GADO\n"
    "   AND L.ID_LOTE_ABATE = :LOTE\n");

// A slaughter record of the company, day and lot that already has the value.
QString usedInLot(const QString& condition)
{
    // Wraps a condition in an EXISTS over the lot's slaughter records of one company and day.
    // Example: "RA.ID_DIA = D.ID_DIA" becomes "EXISTS (… AND RA.ID_DIA = D.ID_DIA)". Every query
    // that uses it must bind :EMPRESA, :DATA and :LOTE.
    return QStringLiteral(
               "EXISTS (SELECT 1 FROM ARVEN_PEC.REGISTRO_ABATE RA\n"
               "                 WHERE RA.CODIGO_EMPRESA = :EMPRESA AND RA.DATA_ABATE = :DATA\n"
               "                   AND RA.ID_LOTE_ABATE = :LOTE AND %1)")
        .arg(condition);
}

// The select of one part of the band-A or band-B anomaly list.
QString anomalyPart(bool bandB)
{
    // Band B reads the _B copies of the four per-band origin columns. Pen, bleeding-rail and
    // chronology origins are single columns shared by both bands.
    const QString dif = bandB ? QStringLiteral("PROCEDENCIA_DIF_B") : QStringLiteral("PROCEDENCIA_DIF");
    const QString fin = bandB ? QStringLiteral("PROCEDENCIA_CLASSFINAL_B") : QStringLiteral("PROCEDENCIA_CLASSFINAL");
    const QString ph = bandB ? QStringLiteral("PROCEDENCIA_PH_B") : QStringLiteral("PROCEDENCIA_PH");
    const QString cam = bandB ? QStringLiteral("PROCEDENCIA_CAMARA_B") : QStringLiteral("PROCEDENCIA_CAMARA");
    // The origin is the lot's destination while the company's rebaixamento_procedencia is 0 or
    // null. Otherwise it is the destination recorded for the row's control point, falling back to
    // the lot's destination when that is empty. The (+) outer joins keep rows whose origin columns
    // are null.
    return QStringLiteral(
               "SELECT h.id_historico_anomalia, h.id_registro_abate, h.motivo_desclassificacao,\n"
               "       h.resultado_classificacao,\n"
               "       CASE WHEN NVL(p.rebaixamento_procedencia, 0) = 0 THEN d.descricao\n"
               "            ELSE NVL(DECODE(h.ponto_controle, 'CUR', p_cur.descricao, 'CAL', p_cal.descricao,\n"
               "                            'CRO', p_cro.descricao, 'DIF', p_dif.descricao, 'FIN', p_fin.descricao,\n"
               "                            'PH', p_ph.descricao, 'CAM', p_cam.descricao), d.descricao)\n"
               "       END AS procedencia,\n"
               "       h.ponto_controle,\n"
               "       DECODE(h.ponto_controle, 'CUR', 'CURRAL', 'CAL', 'CALHA SANGRIA', 'CRO', 'CRONOLOGIA',\n"
               "              'DIF', 'DIF', 'FIN', 'CLAS. FINAL', 'PH', 'pH', 'CAM', 'CÂMARA') AS descricao_ponto_controle,\n"
               "       h.banda, h.manual\n"
               "  FROM ARVEN_PEC.HISTORICO_ANOMALIA h, ARVEN_PEC.REGISTRO_ABATE r, ARVEN_PEC.LOTE_ABATE l,\n"
               "       ARVEN_PEC.DESTINO_ABATE d, ARVEN_PEC.PARAMETROS p,\n"
               "       ARVEN_PEC.DESTINO_ABATE p_cur, ARVEN_PEC.DESTINO_ABATE p_cal, ARVEN_PEC.DESTINO_ABATE p_cro,\n"
               "       ARVEN_PEC.DESTINO_ABATE p_dif, ARVEN_PEC.DESTINO_ABATE p_fin, ARVEN_PEC.DESTINO_ABATE p_ph,\n"
               "       ARVEN_PEC.DESTINO_ABATE p_cam\n"
               " WHERE r.id_registro_abate = h.id_registro_abate\n"
               "   AND l.id_lote_abate = r.id_lote_abate\n"
               "   AND d.id_destino_abate = l.id_destino_abate\n"
               "   AND p.codigo_empresa = r.codigo_empresa\n"
               "   AND p_cur.id_destino_abate(+) = r.procedencia_curral\n"
               "   AND p_cal.id_destino_abate(+) = r.procedencia_calha\n"
               "   AND p_cro.id_destino_abate(+) = r.procedencia_cronologia\n"
               "   AND p_dif.id_destino_abate(+) = r.%1\n"
               "   AND p_fin.id_destino_abate(+) = r.%2\n"
               "   AND p_ph.id_destino_abate(+) = r.%3\n"
               "   AND p_cam.id_destino_abate(+) = r.%4\n"
               "   AND h.id_registro_abate = :id_registro_abate\n"
               "   AND h.banda IN (%5)\n")
        .arg(dif, fin, ph, cam, bandB ? QStringLiteral("'B'") : QStringLiteral("'A', 'AB'"));
}

}  // namespace

// The window owns each query through queries_. The returned pointer points at the heap object, not
// into the vector, so later push_backs leave it valid for the window's life.
data::Query* TF_ManutencaoBrincosDetalhe::makeQuery(const QString& name, const QString& sql)
{
    queries_.push_back(std::make_unique<data::Query>(mainConnection(), name));
    queries_.back()->setSQL(sql);
    return queries_.back().get();
}

void TF_ManutencaoBrincosDetalhe::buildDatasets()
{
    // Forwards to makeQuery, so every list and statement built below is owned by queries_ and uses
    // the main connection.
    auto query = [&](const QString& name, const QString& sql) { return makeQuery(name, sql); };
    // query -> provider -> client dataset -> data source
    struct Chain {
        // Raw pointers into providers_, datasets_ and sources_. The window keeps ownership, and
        // the named members only refer to them.
        data::Provider* dsp;
        data::ClientDataSet* cds;
        data::DataSource* ds;
    };
    // Builds one chain and stores each part in its vector before taking the pointer, so the client
    // dataset is linked to a provider already owned by the window.
    auto chain = [&](data::Query* q, const QString& dsp, const QString& cds, const QString& ds) {
        providers_.push_back(std::make_unique<data::Provider>(q, dsp));
        datasets_.push_back(std::make_unique<data::ClientDataSet>(cds));
        datasets_.back()->setProvider(providers_.back().get());
        sources_.push_back(std::make_unique<data::DataSource>(datasets_.back().get(), ds));
        return Chain{providers_.back().get(), datasets_.back().get(), sources_.back().get()};
    };

    // --- the animal list ---
    Q_Brincos = query(QStringLiteral("Q_Brincos"), QStringLiteral(
        "SELECT DISTINCT\n"
        "       (SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE X WHERE X.ID_LOTE_ABATE = R.ID_LOTE_ABATE) AS TOTAL_ABATIDO,\n"
        "       T.DESCRICAO AS DESCRICAO_TIPIFICACAO,\n"
        "       R.SEQUENCIA_ABATE, R.ID_DIA, R.ID_REGISTRO_ABATE, R.ID_LOTE_ABATE, R.RESULTADO_CLASSIFICACAO,\n"
        "       R.MOTIVO_DESCLASSIFICACAO, R.ID_TIPIFICACAO, R.NUMERO_BRINCO, R.ID_IDADE, R.SEXO, R.DATA_ABATE,\n"
        "       R.CODIGO_EMPRESA, R.MANUAL, R.CRACHA, R.ID_RACA,\n"
        "       RC.DESCRICAO AS DESCRICAO_RACA,\n"
        "       D.NUMERO_DIA,\n"
        "       R.NUMERO_BRINCO AS BRINCO,\n"
        "       DECODE(R.RESULTADO_CLASSIFICACAO, 'NE', 'Não Conforme', 'Conforme') AS SITUACAO,\n"
        "       L.ID_ORDEM_COMPRA_GADO,\n"
        "       I.DESCRICAO AS DESCRICAO_IDADE, I.CODIGO_IDADE,\n"
        "       0 AS ETIQUETA,\n"
        "       NVL(R.IMPRIMIU, 0) AS IMPRIMIU,\n"
        "       R.ULTIMO_PONTO_ATUALIZADO, R.ID_TIPIFICACAO_B, R.ULTIMA_BANDA_CLASSIFICADA,\n"
        "       R.PROCEDENCIA_FINAL, R.PROCEDENCIA_FINAL_B, R.PROCEDENCIA_CLASSFINAL, R.PROCEDENCIA_CLASSFINAL_B,\n"
        "       R.ID_CARCACA_PESAGEM, R.ID_ESPECIE\n"
        "  FROM ARVEN_PEC.REGISTRO_ABATE R, ARVEN_PEC.LOTE_ABATE L, ARVEN_PEC.DIA D, ARVEN_PEC.IDADE I,\n"
        "       ARVEN_PEC.TIPIFICACAO_GADO T, ARVEN_PEC.RACA RC\n"
        " WHERE L.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
        "   AND D.ID_DIA(+) = R.ID_DIA\n"
        "   AND I.ID_IDADE(+) = R.ID_IDADE\n"
        "   AND T.ID_TIPIFICACAO_GADO(+) = R.ID_TIPIFICACAO\n"
        "   AND RC.ID_RACA(+) = R.ID_RACA\n"
        "   AND R.ID_LOTE_ABATE = :ID_LOTE_ABATE\n"
        " ORDER BY R.SEQUENCIA_ABATE\n"));
    // The lot id is the only parameter of the animal list.
    Q_Brincos->paramByName(QStringLiteral("ID_LOTE_ABATE")).setDataType(data::FieldType::Integer);
    // Marks the key and the read-only columns each time the query opens. The key flag is what
    // WhereKeyOnly writes by.
    Q_Brincos->afterOpen = [this](data::Query& q) { Q_BrincosAfterOpen(q); };
    {
        const Chain ch = chain(Q_Brincos, QStringLiteral("dsp_Brincos"), QStringLiteral("cds_Brincos"),
                               QStringLiteral("ds_Brincos"));
        dsp_Brincos = ch.dsp;
        cds_Brincos = ch.cds;
        ds_Brincos = ch.ds;
        // Updates and deletes find the REGISTRO_ABATE row by ID_REGISTRO_ABATE alone, so another
        // station's change to a non-key column does not make the write miss.
        dsp_Brincos->setUpdateMode(data::UpdateMode::WhereKeyOnly);
        // The select joins six tables. The handler names the one table that receives the writes.
        dsp_Brincos->onGetTableName = [this](data::Provider& p, data::Query& q, QString& t) {
            dsp_BrincosGetTableName(p, q, t);
        };
        cds_Brincos->afterScroll = [this](data::ClientDataSet& d) { cds_BrincosAfterScroll(d); };
        cds_Brincos->beforeClose = [this](data::ClientDataSet& d) { cds_BrincosBeforeClose(d); };
        cds_Brincos->beforePost = [this](data::ClientDataSet& d) { cds_BrincosBeforePost(d); };
        cds_Brincos->afterPost = [this](data::ClientDataSet& d) { cds_BrincosAfterPost(d); };
        cds_Brincos->afterInsert = [this](data::ClientDataSet& d) { cds_BrincosAfterInsert(d); };
        cds_Brincos->beforeDelete = [this](data::ClientDataSet& d) { cds_BrincosBeforeDelete(d); };
        cds_Brincos->afterDelete = [this](data::ClientDataSet& d) { cds_BrincosAfterDelete(d); };
        // Reconcile errors from applying the animal list's updates go to the window's handler.
        cds_Brincos->onReconcileError = [this](data::ClientDataSet& d, data::ReconcileError& e, data::UpdateKind k,
                                               data::ReconcileAction& a) { cds_BrincosReconcileError(d, e, k, a); };
    }

    // --- the DIA list: the lot's DIAs no record of the lot uses yet, the
    // current animal's own DIA (unless its tag is a traceability code) and
    // "Sem DIA", whose id 0 sorts after every real DIA ---
    Q_Dia = query(QStringLiteral("Q_Dia"),
        QStringLiteral("SELECT NUMERO_DIA, ID_DIA, REGISTRO_ABATE FROM (\n"
                       "SELECT DISTINCT D.NUMERO_DIA, D.ID_DIA,\n"
                       "       CASE WHEN ") + usedInLot(QStringLiteral("RA.ID_DIA = D.ID_DIA")) +
        QStringLiteral(" THEN 1 ELSE 0 END AS REGISTRO_ABATE\n") + kDiasDoLote +
        QStringLiteral("UNION\n"
                       "SELECT D.NUMERO_DIA, D.ID_DIA, 0\n"
                       "  FROM ARVEN_PEC.REGISTRO_ABATE R, ARVEN_PEC.DIA D\n"
                       " WHERE D.ID_DIA = R.ID_DIA\n"
                       "   AND R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE\n"
                       // An animal without an ear tag still sees its own DIA.
                       "   AND NVL(R.NUMERO_BRINCO, ' ') NOT IN ('SB', 'SB-EX', 'NR')\n"
                       "UNION\n"
                       "SELECT 'Sem DIA', 0, 0 FROM DUAL\n"
                       ") WHERE REGISTRO_ABATE = 0\n"
                       " ORDER BY REGISTRO_ABATE, ID_DIA DESC\n"));
    // --- the ear-tag list: the lot's DIA numbers not yet an ear tag in the
    // lot, the animal's own tag, and the destination's SB, SB-EX, NR ---
    Q_NumeroBrinco = query(QStringLiteral("Q_NumeroBrinco"),
        QStringLiteral("SELECT NUMERO_DIA, ID_DIA, REGISTRO_ABATE FROM (\n"
                       "SELECT D.NUMERO_DIA, D.ID_DIA,\n"
                       "       CASE WHEN ") + usedInLot(QStringLiteral("RA.NUMERO_BRINCO = D.NUMERO_DIA")) +
        QStringLiteral(" THEN 4 ELSE 0 END AS REGISTRO_ABATE\n") + kDiasDoLote +
        QStringLiteral(" GROUP BY D.NUMERO_DIA, D.ID_DIA\n"
                       "UNION\n"
                       "SELECT R.NUMERO_BRINCO, D.ID_DIA, 1\n"
                       "  FROM ARVEN_PEC.REGISTRO_ABATE R, ARVEN_PEC.DIA D\n"
                       " WHERE D.ID_DIA(+) = R.ID_DIA\n"
                       "   AND R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE\n"
                       "   AND R.NUMERO_BRINCO NOT IN ('SB', 'SB-EX', 'NR')\n"
                       "UNION\n"
                       "SELECT ARVEN_PEC.PKG_REGISTRO_ABATE.SIGLA_RASTREABILIDADE(:LOTE, 'SB'), 0, 1 FROM DUAL\n"
                       "UNION\n"
                       "SELECT ARVEN_PEC.PKG_REGISTRO_ABATE.SIGLA_RASTREABILIDADE(:LOTE, 'SB-EX'), -1, 1 FROM DUAL\n"
                       "UNION\n"
                       "SELECT ARVEN_PEC.PKG_REGISTRO_ABATE.SIGLA_RASTREABILIDADE(:LOTE, 'NR'), -2, 1 FROM DUAL\n"
                       ") WHERE REGISTRO_ABATE IN (0, 1)\n"
                       " ORDER BY REGISTRO_ABATE, ID_DIA DESC\n"));
    // Both lists bind the same four names: EMPRESA, DATA and LOTE from usedInLot and kDiasDoLote,
    // and ID_REGISTRO_ABATE for the animal's own row. :LOTE appears several times but is one
    // parameter. In the ear-tag list, tags used in the lot get 4 and are filtered out. Unused DIA
    // numbers get 0 and are listed first. The animal's own tag and the three traceability codes
    // get 1. The codes' ids 0, -1 and -2 place them after any real DIA within that group.
    for (data::Query* q : {Q_Dia, Q_NumeroBrinco}) {
        q->paramByName(QStringLiteral("EMPRESA")).setDataType(data::FieldType::Float);
        q->paramByName(QStringLiteral("DATA")).setDataType(data::FieldType::Date);
        q->paramByName(QStringLiteral("LOTE")).setDataType(data::FieldType::Float);
        q->paramByName(QStringLiteral("ID_REGISTRO_ABATE")).setDataType(data::FieldType::Float);
    }
    {
        // The DIA and ear-tag lists each get their own provider, dataset and source. The same
        // Chain variable is reused to copy each one's pointers into the members.
        Chain ch = chain(Q_Dia, QStringLiteral("dsp_Dia"), QStringLiteral("cds_Dia"), QStringLiteral("ds_Dia"));
        dsp_Dia = ch.dsp;
        cds_Dia = ch.cds;
        ds_Dia = ch.ds;
        ch = chain(Q_NumeroBrinco, QStringLiteral("Dsp_NumeroBrinco"), QStringLiteral("cds_NumeroBrinco"),
                   QStringLiteral("ds_NumeroBrinco"));
        Dsp_NumeroBrinco = ch.dsp;
        cds_NumeroBrinco = ch.cds;
        ds_NumeroBrinco = ch.ds;
    }

    // --- lookup lists (inactive typifications included: the post refuses them) ---
    const QString tipificacao = QStringLiteral(
        "SELECT T.ID_TIPIFICACAO_GADO, T.DESCRICAO AS DESCRICAO_TIPIFICACAO\n"
        "  FROM ARVEN_PEC.TIPIFICACAO_GADO T\n"
        " ORDER BY T.DESCRICAO\n");
    // Two queries with the same text, each feeding its own client dataset, so the band-A and
    // band-B typification lookups keep separate cursors.
    Q_Tipificacao = query(QStringLiteral("Q_Tipificacao"), tipificacao);
    Q_TipificacaoB = query(QStringLiteral("Q_TipificacaoB"), tipificacao);
    // SELECT * ties these lookup lists to the tables' current columns.
    Q_Idade = query(QStringLiteral("Q_Idade"), QStringLiteral("SELECT * FROM ARVEN_PEC.IDADE\n"));
    Q_Raca = query(QStringLiteral("Q_Raca"), QStringLiteral("SELECT * FROM ARVEN_PEC.RACA\n"));
    // The control-point descriptions come from the view, ordered by its ORDEM column.
    Q_PontoControle = query(QStringLiteral("Q_PontoControle"),
                            QStringLiteral("SELECT * FROM ARVEN_PEC.V_DESCRICAO_PONTO_CONTROLE ORDER BY ORDEM\n"));
    {
        Chain ch = chain(Q_Tipificacao, QStringLiteral("dspTipificacao"), QStringLiteral("CDS_Tipificacao"),
                         QStringLiteral("DsTipificacao"));
        dspTipificacao = ch.dsp;
        CDS_Tipificacao = ch.cds;
        DsTipificacao = ch.ds;
        ch = chain(Q_TipificacaoB, QStringLiteral("dspTipificacaoB"), QStringLiteral("CDS_TipificacaoB"),
                   QStringLiteral("DsTipificacaoB"));
        dspTipificacaoB = ch.dsp;
        CDS_TipificacaoB = ch.cds;
        DsTipificacaoB = ch.ds;
        ch = chain(Q_Idade, QStringLiteral("dspIdade"), QStringLiteral("cdsIdade"), QStringLiteral("dsIdade"));
        dspIdade = ch.dsp;
        cdsIdade = ch.cds;
        dsIdade = ch.ds;
        ch = chain(Q_Raca, QStringLiteral("DSP_Raca"), QStringLiteral("CDS_Raca"), QStringLiteral("DS_Raca"));
        DSP_Raca = ch.dsp;
        CDS_Raca = ch.cds;
        DS_Raca = ch.ds;
        ch = chain(Q_PontoControle, QStringLiteral("dspPontoControle"), QStringLiteral("cdsPontoControle"),
                   QStringLiteral("dsPontoControle"));
        dspPontoControle = ch.dsp;
        cdsPontoControle = ch.cds;
        dsPontoControle = ch.ds;
    }

    // --- the current animal's anomaly history (band A rows, then band B) ---
    Q_HistoricoAnomalia = query(QStringLiteral("Q_HistoricoAnomalia"),
                                anomalyPart(false) + QStringLiteral("UNION ALL\n") + anomalyPart(true));
    // The parameter appears in both halves of the UNION ALL but is bound once by name. Band-A rows
    // ('A' and 'AB') come first, then band 'B'.
    Q_HistoricoAnomalia->paramByName(QStringLiteral("id_registro_abate")).setDataType(data::FieldType::Float);
    // Sets the key and read-only flags, so writes go to HISTORICO_ANOMALIA by
    // ID_HISTORICO_ANOMALIA only.
    Q_HistoricoAnomalia->afterOpen = [this](data::Query& q) { Q_HistoricoAnomaliaAfterOpen(q); };
    {
        const Chain ch = chain(Q_HistoricoAnomalia, QStringLiteral("Dsp_HistoricoAnomalia"),
                               QStringLiteral("cds_HistoricoAnomalia"), QStringLiteral("ds_HistoricoAnomalia"));
        Dsp_HistoricoAnomalia = ch.dsp;
        cds_HistoricoAnomalia = ch.cds;
        ds_HistoricoAnomalia = ch.ds;
        // The select joins eleven tables. The named table receives the list's deletes and edits.
        Dsp_HistoricoAnomalia->setTableName(QStringLiteral("ARVEN_PEC.HISTORICO_ANOMALIA"));
        Dsp_HistoricoAnomalia->setUpdateMode(data::UpdateMode::WhereKeyOnly);
        // With auto-edit off, a bound control does not put the anomaly list into edit mode by
        // itself.
        ds_HistoricoAnomalia->setAutoEdit(false);
    }

    // --- quality occurrences of the current animal and the occurrence codes ---
    Q_OcorrenciaQualidade = query(QStringLiteral("Q_OcorrenciaQualidade"), QStringLiteral(
        "SELECT RAO.ID_REGISTRO_ABATE_OCORRENCIA, RAO.ID_REGISTRO_ABATE, RAO.ID_OCORRENCIA_QUALIDADE,\n"
        "       RAO.BANDA, OQ.CODIGO\n"
        "  FROM ARVEN_PEC.REGISTRO_ABATE_OCORRENCIA RAO, ARVEN_PEC.OCORRENCIA_QUALIDADE OQ\n"
        " WHERE OQ.ID_OCORRENCIA_QUALIDADE = RAO.ID_OCORRENCIA_QUALIDADE\n"
        "   AND RAO.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE\n"));
    // One animal's occurrences. The handler keys them by ID_REGISTRO_ABATE_OCORRENCIA.
    Q_OcorrenciaQualidade->paramByName(QStringLiteral("ID_REGISTRO_ABATE")).setDataType(data::FieldType::Float);
    Q_OcorrenciaQualidade->afterOpen = [this](data::Query& q) { Q_OcorrenciaQualidadeAfterOpen(q); };
    // The full code list, with no parameter. It is opened as it stands.
    Q_Ocorrencia = query(QStringLiteral("Q_Ocorrencia"),
                         QStringLiteral("SELECT id_ocorrencia_qualidade, codigo FROM ARVEN_PEC.OCORRENCIA_QUALIDADE\n"));
    {
        Chain ch = chain(Q_OcorrenciaQualidade, QStringLiteral("dsp_OcorrenciaQualidade"),
                         QStringLiteral("cds_OcorrenciaQualidade"), QStringLiteral("ds_OcorrenciaQualidade"));
        dsp_OcorrenciaQualidade = ch.dsp;
        cds_OcorrenciaQualidade = ch.cds;
        ds_OcorrenciaQualidade = ch.ds;
        // Writes from the occurrence list go to REGISTRO_ABATE_OCORRENCIA. CODIGO, joined from
        // OCORRENCIA_QUALIDADE, is flagged so it is never written.
        dsp_OcorrenciaQualidade->setTableName(QStringLiteral("ARVEN_PEC.REGISTRO_ABATE_OCORRENCIA"));
        ch = chain(Q_Ocorrencia, QStringLiteral("dsp_Ocorrencia"), QStringLiteral("cds_Ocorrencia"),
                   QStringLiteral("ds_Ocorrencia"));
        dsp_Ocorrencia = ch.dsp;
        cds_Ocorrencia = ch.cds;
        ds_Ocorrencia = ch.ds;
    }

    // --- single queries ---
    Q_Parametros = query(QStringLiteral("Q_Parametros"), QStringLiteral(
        "SELECT P.LAYOUT_ETIQUETA_CLASSIFICACAO,\n"
        "       DECODE(NVL(P.QUANTIDADE_ETIQUETAS, 0), 0, 1, P.QUANTIDADE_ETIQUETAS) AS QUANTIDADE_ETIQUETAS,\n"
        "       P.UTILIZA_CLASSIFICACAO_CANALETA, L.ATIVO AS LAYOUT_ATIVO, P.UTILIZA_APONTAMENTO_OCORRENCIA,\n"
        "       P.REBAIXAMENTO_PROCEDENCIA, P.UTILIZA_DESCLASSIFICACAO_BANDA, L.NOVO_LAYOUT\n"
        "  FROM ARVEN_PEC.PARAMETROS P, ARVEN_VEN.LAYOUT_EXP L\n"
        " WHERE L.ID_LAYOUT_EXP = P.LAYOUT_ETIQUETA_CLASSIFICACAO\n"
        "   AND P.CODIGO_EMPRESA = :EMPRESA\n"));
    // QUANTIDADE_ETIQUETAS of 0 or null reads as 1, so a label count is never zero. The inner join
    // drops the company when its label layout is missing from LAYOUT_EXP.
    Q_Parametros->paramByName(QStringLiteral("EMPRESA")).setDataType(data::FieldType::Float);
    // Has the same text as Q_Parametros but is its own query with its own EMPRESA binding. Opening
    // it for another company leaves Q_Parametros' binding and cursor untouched.
    lotCompanyParameters = query(QStringLiteral("lotCompanyParameters"), Q_Parametros->sql());
    lotCompanyParameters->paramByName(QStringLiteral("EMPRESA")).setDataType(data::FieldType::Float);
    // Created with empty text and registered in queries_ like the others before prepareLotRowQuery
    // receives it.
    lotRow_ = query(QStringLiteral("lotRow"), QString());
    prepareLotRowQuery(*lotRow_);
    Q_ParametrosCompraGado = query(QStringLiteral("Q_ParametrosCompraGado"), QStringLiteral(
        "SELECT ACERTO_POR_IDADE_ANIMAL FROM ARVEN_PEC.PARAMETRO_ORDEM_COMPRA_GADO\n"
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA\n"));
    // The purchase parameters are read for one company code.
    Q_ParametrosCompraGado->paramByName(QStringLiteral("CODIGO_EMPRESA")).setDataType(data::FieldType::Float);
    Q_SiglaRastreabilidade = query(QStringLiteral("Q_SiglaRastreabilidade"), QStringLiteral(
        "SELECT SIGLA, IDENTIFICACAO_SIGLA FROM ARVEN_PEC.V_SIGLA_IDENT_RASTREABILIDADE\n"
        " WHERE ID_DESTINO_PROCEDENCIA = :ID_DESTINO_ABATE\n"));
    // Traceability codes for one origin destination.
    Q_SiglaRastreabilidade->paramByName(QStringLiteral("ID_DESTINO_ABATE")).setDataType(data::FieldType::Float);

    // Run last, after every list and lookup exists. buildAnomalyStatements adds Q_InsereAnomalia
    // through makeQuery, so it joins queries_ as well.
    buildAnomalyStatements();
    buildPostingStatements();
    buildDiaStatements();
}

void TF_ManutencaoBrincosDetalhe::Q_BrincosAfterOpen(data::Query& DataSet)
{
    // Written back by key alone; the joined and computed columns never.
    SetFlagKey(DataSet, {QStringLiteral("ID_REGISTRO_ABATE")});
    // ETIQUETA is the constant 0 and TOTAL_ABATIDO a subquery count. The descriptions, NUMERO_DIA
    // and ID_ORDEM_COMPRA_GADO come from joined tables. BRINCO repeats NUMERO_BRINCO under another
    // name, so only NUMERO_BRINCO is written.
    SetFlagField(DataSet,
                 {QStringLiteral("ID_ORDEM_COMPRA_GADO"), QStringLiteral("BRINCO"), QStringLiteral("DESCRICAO_IDADE"),
                  QStringLiteral("TOTAL_ABATIDO"), QStringLiteral("SITUACAO"), QStringLiteral("CODIGO_IDADE"),
                  QStringLiteral("ETIQUETA"), QStringLiteral("DESCRICAO_TIPIFICACAO"), QStringLiteral("NUMERO_DIA"),
                  QStringLiteral("DESCRICAO_RACA")},
                 0);
}

void TF_ManutencaoBrincosDetalhe::dsp_BrincosGetTableName(data::Provider&, data::Query& DataSet, QString& TableName)
{
    // Any other query sent to this provider leaves TableName as it came.
    if (&DataSet == Q_Brincos) TableName = QStringLiteral("ARVEN_PEC.REGISTRO_ABATE");
}

void TF_ManutencaoBrincosDetalhe::Q_HistoricoAnomaliaAfterOpen(data::Query& DataSet)
{
    SetFlagKey(DataSet, {QStringLiteral("ID_HISTORICO_ANOMALIA")});
    // PROCEDENCIA and DESCRICAO_PONTO_CONTROLE are built by CASE and DECODE in anomalyPart and
    // have no column in HISTORICO_ANOMALIA.
    SetFlagField(DataSet, {QStringLiteral("PROCEDENCIA"), QStringLiteral("DESCRICAO_PONTO_CONTROLE")}, 0);
}

void TF_ManutencaoBrincosDetalhe::Q_OcorrenciaQualidadeAfterOpen(data::Query& DataSet)
{
    // The key that the occurrence list's writes use to find each REGISTRO_ABATE_OCORRENCIA row.
    SetFlagKey(DataSet, {QStringLiteral("ID_REGISTRO_ABATE_OCORRENCIA")});
    SetFlagField(DataSet, {QStringLiteral("CODIGO")}, 0);
}

}  // namespace arven
