// The lot list's datasets and statements: the permitted companies, the day's
// lots of a company, and the single statements of the checks and of the
// sequence reorganisation.
#include "eartag/lot_list_window.h"

namespace arven {

// Builds every dataset the lot list uses. It must run before FormShow and the handlers, because
// they reach these objects through the raw pointers assigned here. The unique_ptr members own each
// object, so those pointers stay valid for the window's lifetime.
void TF_ManutencaoBrincos::createDatasets()
{
    // Every query created below runs on this one connection; runSequenceBlock opens its
    // transaction on the block's own connection.
    data::Connection* c = connection();

    // --- company list ---
    qEmpresa_ = std::make_unique<data::Query>(c, QStringLiteral("Q_Empresa"));
    // Lists only the companies for which ARVEN.PERMISSAO_EMPRESA returns 1. TO_CHAR with '09' pads
    // the code to two digits, so code 3 displays as " 03 - " plus the name. Ordering by column 2
    // therefore sorts by that padded code.
    qEmpresa_->setSQL(QStringList{
        QStringLiteral("SELECT CODIGO_EMPRESA,"),
        QStringLiteral("       TO_CHAR(CODIGO_EMPRESA, '09') || ' - ' || RAZAO_SOCIAL AS RAZAO_SOCIAL"),
        QStringLiteral("  FROM ARVEN_FIS.EMPRESA"),
        QStringLiteral(" WHERE ARVEN.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1"),
        QStringLiteral(" ORDER BY 2"),
    });
    // The chain is query, then provider, then client dataset, then data source, and each link
    // needs the one before it. Opening cds_Empresa fetches through the provider from Q_Empresa.
    dspEmpresa_ = std::make_unique<data::Provider>(qEmpresa_.get(), QStringLiteral("dsp_Empresa"));
    cdsEmpresa_ = std::make_unique<data::ClientDataSet>(QStringLiteral("cds_Empresa"));
    cdsEmpresa_->setProvider(dspEmpresa_.get());
    dsEmpresa_ = std::make_unique<data::DataSource>(cdsEmpresa_.get(), QStringLiteral("ds_Empresa"));
    // These non-owning pointers are the names the handlers use, for example the companyPermitted
    // lookup and the lotSelection loop.
    Q_Empresa = qEmpresa_.get();
    dsp_Empresa = dspEmpresa_.get();
    cds_Empresa = cdsEmpresa_.get();
    ds_Empresa = dsEmpresa_.get();

    // --- the lot list ---
    Main_QRY->setSQL(QStringList{
        QStringLiteral("SELECT OC.CODIGO_EMPRESA,"),
        QStringLiteral("       L.DATA,"),
        QStringLiteral("       SUBSTR(ARVEN_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL(OC.ID_ORDEM_COMPRA_GADO), 1, 200) AS PROPRIEDADE_RURAL,"),
        QStringLiteral("       SUBSTR(ARVEN_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA(OC.ID_ORDEM_COMPRA_GADO), 1, 200) AS PECUARISTA,"),
        QStringLiteral("       L.ID_LOTE_ABATE,"),
        QStringLiteral("       OC.ID_ORDEM_COMPRA_GADO,"),
        QStringLiteral("       L.SEQUENCIA,"),
        QStringLiteral("       L.NUMERO_LOTE,"),
        QStringLiteral("       DA.SIGLA AS SIGLA_PROCEDENCIA,"),
        QStringLiteral("       DA.UTILIZA_CRONOLOGIA,"),
        QStringLiteral("       (SELECT SUM(I.QUANTIDADE)"),
        QStringLiteral("          FROM ARVEN_PEC.LOTE_ABATE_CURRAL LC, ARVEN_PEC.ITEM_RECEBIMENTO_GADO I"),
        QStringLiteral("         WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE"),
        QStringLiteral("           AND I.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO"),
        QStringLiteral("           AND LC.RASTREADO = 1) AS TOTAL_RECEBIDO,"),
        QStringLiteral("       L.ID_DESTINO_ABATE,"),
        QStringLiteral("       CASE WHEN L.DATA_ENCERRAMENTO IS NOT NULL AND L.USUARIO_ENCERRAMENTO IS NOT NULL"),
        QStringLiteral("            THEN 1 ELSE 0 END AS ABATE_ENCERRADO"),
        QStringLiteral("  FROM ARVEN_PEC.LOTE_ABATE L, ARVEN_PEC.ORDEM_COMPRA_GADO OC, ARVEN_PEC.DESTINO_ABATE DA"),
        QStringLiteral(" WHERE OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("   AND DA.ID_DESTINO_ABATE(+) = L.ID_DESTINO_ABATE"),
        QStringLiteral("   AND OC.CODIGO_EMPRESA = :empresa"),
        QStringLiteral("   AND L.DATA = :data"),
        QStringLiteral(" ORDER BY L.SEQUENCIA"),
    });
    // The types are set here so a null parameter still binds when no company or date is chosen,
    // and the list then comes back empty. The outer join on DESTINO_ABATE keeps lots that have no
    // destination, with a null SIGLA_PROCEDENCIA. TOTAL_RECEBIDO sums only tracked pens and is
    // null when there are none. ABATE_ENCERRADO is 1 only when both the closing date and the
    // closing user are set.
    Main_QRY->paramByName(QStringLiteral("EMPRESA")).setDataType(data::FieldType::Float);
    Main_QRY->paramByName(QStringLiteral("DATA")).setDataType(data::FieldType::DateTime);

    // --- single statements ---
    qVerificaAbate_ = std::make_unique<data::Query>(c, QStringLiteral("Q_VerificaAbate"));
    // Returns a row for each tracked pen of a lot that is not yet closed, matched on the purchase
    // order's slaughter date and the company. Main_CDSAfterOpen treats any row at all as an
    // unfinished slaughter.
    qVerificaAbate_->setSQL(QStringList{
        QStringLiteral("SELECT LO.ID_LOTE_ABATE"),
        QStringLiteral("  FROM ARVEN_PEC.ITEM_RECEBIMENTO_GADO I, ARVEN_PEC.LOTE_ABATE_CURRAL L, ARVEN_PEC.GTA G,"),
        QStringLiteral("       ARVEN_PEC.LOTE_ABATE LO, ARVEN_PEC.ORDEM_COMPRA_GADO OC"),
        QStringLiteral(" WHERE L.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO"),
        QStringLiteral("   AND G.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO"),
        QStringLiteral("   AND LO.ID_LOTE_ABATE = L.ID_LOTE_ABATE"),
        QStringLiteral("   AND OC.ID_ORDEM_COMPRA_GADO = LO.ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("   AND OC.CODIGO_EMPRESA = G.CODIGO_EMPRESA"),
        QStringLiteral("   AND L.RASTREADO = 1"),
        QStringLiteral("   AND OC.DATA_ABATE = :DATA_ABATE"),
        QStringLiteral("   AND G.CODIGO_EMPRESA = :EMPRESA"),
        QStringLiteral("   AND LO.DATA_ENCERRAMENTO IS NULL"),
    });
    // Main_CDSAfterOpen binds DATA_ABATE from the first listed lot's DATA, or null for an empty
    // list, which yields no rows.
    qVerificaAbate_->paramByName(QStringLiteral("DATA_ABATE")).setDataType(data::FieldType::DateTime);
    qVerificaAbate_->paramByName(QStringLiteral("EMPRESA")).setDataType(data::FieldType::Float);

    qVerificaPermissao_ = std::make_unique<data::Query>(c, QStringLiteral("Q_VerificaPermissao"));
    // Expects one row per database username. When no row exists, flagOf reads every flag as 0, so
    // viewing, printing and reorganising are all refused.
    qVerificaPermissao_->setSQL(QStringList{
        QStringLiteral("SELECT VISUALIZA_RASTREABILIDADE, PERMITE_IMP_ETQ_MAN_BRINCO, PERMITE_REORGANIZAR_SEQ_ABATE"),
        QStringLiteral("  FROM ARVEN_RH.FUNCIONARIO"),
        QStringLiteral(" WHERE USERNAME = :USUARIO"),
    });
    qVerificaPermissao_->paramByName(QStringLiteral("USUARIO")).setDataType(data::FieldType::String);

    // Can return several rows for one day, one per reorganised slaughter record. B_LocalizaClick
    // only checks whether the first row holds 1.
    qVerificaSequencia_ = std::make_unique<data::Query>(c, QStringLiteral("Q_VerificaSequenciaOrganizada"));
    qVerificaSequencia_->setSQL(QStringList{
        QStringLiteral("SELECT 1 AS POSSUI_REORGANIZACAO"),
        QStringLiteral("  FROM ARVEN_PEC.REGISTRO_ABATE R, ARVEN_PEC.LOTE_ABATE L, ARVEN_PEC.HISTORICO_SEQ_REGISTRO_ABATE H"),
        QStringLiteral(" WHERE L.ID_LOTE_ABATE = R.ID_LOTE_ABATE"),
        QStringLiteral("   AND H.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE"),
        QStringLiteral("   AND L.DATA = :DATA_ABATE"),
        QStringLiteral("   AND H.REORGANIZAR_SEQUENCIA = 1"),
        QStringLiteral("   AND R.CODIGO_EMPRESA = :EMPRESA"),
    });
    qVerificaSequencia_->paramByName(QStringLiteral("DATA_ABATE")).setDataType(data::FieldType::DateTime);
    qVerificaSequencia_->paramByName(QStringLiteral("EMPRESA")).setDataType(data::FieldType::Float);

    qReorganiza_ = std::make_unique<data::Query>(c, QStringLiteral("Q_ReorganizaSeq"));
    // The block commits itself. runSequenceBlock sets the types of DATA (Date) and CODIGO_EMPRESA
    // (Float) just before each execution, so none are set here.
    qReorganiza_->setSQL(QStringList{
        QStringLiteral("BEGIN"),
        QStringLiteral("  ARVEN_PEC.PKG_REGISTRO_ABATE.REORGANIZA_SEQUENCIA(:DATA, :CODIGO_EMPRESA);"),
        QStringLiteral("  COMMIT;"),
        QStringLiteral("END;"),
    });
    // Takes the same two parameters as the reorganising block, and runSequenceBlock runs it the
    // same way, after a yes/no confirmation.
    qDesfazer_ = std::make_unique<data::Query>(c, QStringLiteral("Q_DesfazerReorganizacaoSequencia"));
    qDesfazer_->setSQL(QStringList{
        QStringLiteral("BEGIN"),
        QStringLiteral("  ARVEN_PEC.PKG_REGISTRO_ABATE.desfazer_reorganizacao_seq(:DATA, :CODIGO_EMPRESA);"),
        QStringLiteral("  COMMIT;"),
        QStringLiteral("END;"),
    });
    // After this, Q_VerificaPermissao is still closed. PermiteReorganizar and PermiteImprimir read
    // 0 until FormShow opens it for the operator.
    Q_VerificaAbate = qVerificaAbate_.get();
    Q_VerificaPermissao = qVerificaPermissao_.get();
    Q_VerificaSequenciaOrganizada = qVerificaSequencia_.get();
    Q_ReorganizaSeq = qReorganiza_.get();
    Q_DesfazerReorganizacaoSequencia = qDesfazer_.get();
}

}  // namespace arven
