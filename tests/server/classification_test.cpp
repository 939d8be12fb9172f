/*
 * Exercises the plant schema's server routines through one connection per test, on each engine
 * that ARVEN_ON_BOTH_ENGINES instantiates. Each test starts from the plant that writePlant
 * creates. Helpers bind named parameters and either call a function through SELECT … FROM DUAL or
 * run a PL/SQL block. REGISTRO_ABATE columns are then read back by position and compared with
 * destinations and texts expected from that plant. The routines covered are next destination,
 * reprocessing of anomalies, chronology and pH downgrades, traceability codes, the chronology
 * check and the layout-use stamp.
 */
#include "plant_fixture.h"

using namespace arven;
using namespace arven::server::testing;

namespace {

class ClassificationTest : public SuiteDatabaseOnEngine {
protected:
    // The base create may skip the test when its engine is missing; returning then leaves c_ null,
    // and no test body runs.
    void SetUp() override
    {
        create(writePlant);
        if (IsSkipped()) return;
        c_ = open();
    }
    // Asks the server for the destination that a reason at a control point and band would send the
    // record to. The fourth argument is always 0, and a null result means no downgrade.
    QVariant next(int record, const char* point, const char* reason, const char* band)
    {
        return value(*c_, QStringLiteral("SELECT ARVEN_PEC.PKG_HISTORICO_ANOMALIA.RETORNA_PROXIMA_PROCEDENCIA(:id_registro_abate, "
                                         ":ponto_controle, :motivo, 0, :banda) P FROM DUAL"),
                     bind({{"id_registro_abate", double(record)}, {"ponto_controle", QString::fromLatin1(point)},
                           {"motivo", QString::fromLatin1(reason)}, {"banda", QString::fromLatin1(band)}}));
    }
    // Stores one manual anomaly row, so that the reprocessing routines have something to classify
    // the record from.
    void anomaly(int id, int record, const char* reason, const char* point, const char* band, const char* result)
    {
        c_->execSQL(QStringLiteral("INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, MOTIVO_DESCLASSIFICACAO, "
                                   "PONTO_CONTROLE, BANDA, RESULTADO_CLASSIFICACAO, MANUAL) VALUES (:ID, :REG, :MOT, :PONTO, :BANDA, :RES, 1)"),
                    bind({{"ID", id}, {"REG", record}, {"MOT", QString::fromLatin1(reason)}, {"PONTO", QString::fromLatin1(point)},
                          {"BANDA", QString::fromLatin1(band)}, {"RES", QString::fromLatin1(result)}}));
    }
    // The first row's columns are addressed by position: 0 and 1 are the DIF destinations for
    // bands A and B, 2 and 3 the final ones, 4 the result, 5 the chronology destination and 6 the
    // band B pH destination.
    std::vector<QVariant> record(int id)
    {
        return rows(*c_, QStringLiteral("SELECT PROCEDENCIA_DIF, PROCEDENCIA_DIF_B, PROCEDENCIA_FINAL, PROCEDENCIA_FINAL_B, "
                                        "RESULTADO_CLASSIFICACAO, PROCEDENCIA_CRONOLOGIA, PROCEDENCIA_PH_B FROM ARVEN_PEC.REGISTRO_ABATE "
                                        "WHERE ID_REGISTRO_ABATE = :ID"), bind({{"ID", id}})).at(0);
    }
    // Runs a block whose only parameter is the record's id.
    void call(const QString& block, int id)
    {
        c_->execSQL(block, bind({{"id_registro_abate", double(id)}}));
    }

    std::unique_ptr<data::Connection> c_;
};

TEST_P(ClassificationTest, NextDestinationFollowsTheRuleOrIsNull)
{
    // Record 1 at point DIF with reason DIF01 in band A is sent to destination 3.
    EXPECT_EQ(data::valueToInteger(next(1, "DIF", "DIF01", "A")), 3);
    EXPECT_TRUE(data::isNull(next(1, "DIF", "FIN02", "A")));   // listed, does not disqualify
    EXPECT_TRUE(data::isNull(next(1, "DIF", "NOPE", "A")));    // no rule at all
    EXPECT_TRUE(data::isNull(next(1, "XYZ", "DIF01", "A")));   // unknown point
    EXPECT_TRUE(data::isNull(next(999, "DIF", "DIF01", "A"))); // unknown record
}

TEST_P(ClassificationTest, ReprocessingDowngradesOnlyTheBandOfTheAnomaly)
{
    // The anomaly is on band B only, with result NE.
    anomaly(1, 2, "DIF01", "DIF", "B", "NE");
    call(QStringLiteral("BEGIN ARVEN_PEC.PKG_HISTORICO_ANOMALIA.REPROCESSA_ANOMALIAS(:id_registro_abate); END;"), 2);
    auto r = record(2);
    // Band A keeps destination 1 at DIF and final, while band B drops to 3 at both, because the
    // anomaly named band B.
    EXPECT_EQ(data::valueToInteger(r[0]), 1);
    EXPECT_EQ(data::valueToInteger(r[1]), 3);
    EXPECT_EQ(data::valueToInteger(r[2]), 1);
    EXPECT_EQ(data::valueToInteger(r[3]), 3);
    EXPECT_EQ(r[4].toString(), QStringLiteral("NE"));
    // Once downgraded, the next reason is judged at the new destination: no rule there.
    EXPECT_TRUE(data::isNull(next(2, "FIN", "DIF01", "B")));

    // With the anomaly gone, the chronology routine recomputes the record from scratch: final band
    // B returns to 1 and the result becomes EX.
    c_->execSQL(QStringLiteral("DELETE FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = 2"));
    call(QStringLiteral("Begin \n  Arven_Pec.Pkg_Registro_Abate.Classifica_cronologia(:id_registro_abate); \nEnd;"), 2);
    r = record(2);
    EXPECT_EQ(data::valueToInteger(r[3]), 1);
    EXPECT_EQ(r[4].toString(), QStringLiteral("EX"));
}

TEST_P(ClassificationTest, AgeAndPhLimitsOfTheDestinationDowngrade)
{
    c_->execSQL(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ID_IDADE = 2 WHERE ID_REGISTRO_ABATE = 1"));   // up to 36 months > 30
    // Record 3 gets pH 5.6 on band A and 6.1 on band B; only band B should end up past the
    // destination's limit.
    c_->execSQL(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET PH_A = 5.6, PH_B = 6.1 WHERE ID_REGISTRO_ABATE = 3"));
    call(QStringLiteral("Begin \n  Arven_Pec.Pkg_Registro_Abate.Classifica_cronologia(:id_registro_abate); \nEnd;"), 1);
    call(QStringLiteral("Begin \n  Arven_Pec.Pkg_Registro_Abate.Classifica_PH(:id_registro_abate); \nEnd;"), 3);
    // The age change sends record 1's chronology destination to 3, and its final destination
    // follows.
    const auto old = record(1);
    EXPECT_EQ(data::valueToInteger(old[5]), 3);
    EXPECT_EQ(data::valueToInteger(old[2]), 3);
    const auto acid = record(3);
    EXPECT_EQ(data::valueToInteger(acid[2]), 1);  // band A within the limit
    EXPECT_EQ(data::valueToInteger(acid[6]), 3);
    // The pH downgrade reaches only the final band B destination.
    EXPECT_EQ(data::valueToInteger(acid[3]), 3);
}

TEST_P(ClassificationTest, TraceabilityCodesAndOrderTexts)
{
    const QString sigla = QStringLiteral("SELECT ARVEN_PEC.PKG_REGISTRO_ABATE.SIGLA_RASTREABILIDADE(:LOTE, :SIGLA) S FROM DUAL");
    // For lot 10, code SB comes back extended as SB-UE, while NR comes back as given.
    EXPECT_EQ(value(*c_, sigla, bind({{"LOTE", 10.0}, {"SIGLA", QStringLiteral("SB")}})).toString(), QStringLiteral("SB-UE"));
    EXPECT_EQ(value(*c_, sigla, bind({{"LOTE", 10.0}, {"SIGLA", QStringLiteral("NR")}})).toString(), QStringLiteral("NR"));
    const auto texts = rows(*c_, QStringLiteral("SELECT SUBSTR(ARVEN_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL(OC.ID_ORDEM_COMPRA_GADO), 1, 200) P, "
                                                "SUBSTR(ARVEN_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA(OC.ID_ORDEM_COMPRA_GADO), 1, 200) N "
                                                "FROM ARVEN_PEC.ORDEM_COMPRA_GADO OC WHERE OC.ID_ORDEM_COMPRA_GADO = 100"));
    // Exactly one purchase order 100 is expected; the texts are cut to 200 characters by SUBSTR
    // before being read.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0][0].toString(), QStringLiteral("FAZENDA BOA VISTA - AQUIDAUANA/MS"));
    EXPECT_EQ(texts[0][1].toString(), QStringLiteral("JOAO DA SILVA"));
}

TEST_P(ClassificationTest, ChronologyCheckRefusesADiaOutsideTheLot)
{
    // Ear tag X with DIA 77 is not part of lot 10, so the block must raise an error whose message
    // says so; if it runs, FAIL ends the test here.
    try {
        c_->execSQL(QStringLiteral("BEGIN ARVEN_PEC.PKG_REGISTRO_ABATE.VERIFICA_CRONOLOGIA(:DIA, :NUMERO_BRINCO, :ID_LOTE_ABATE); COMMIT; END;"),
                    bind({{"DIA", 77.0}, {"NUMERO_BRINCO", QStringLiteral("X")}, {"ID_LOTE_ABATE", 10.0}}));
        FAIL() << "accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_THAT(e.message().toStdString(), ::testing::HasSubstr("não pertence"));
    }
    // Ear tag SB-EX with DIA 0 in lot 10 passes the same check.
    EXPECT_NO_THROW(c_->execSQL(QStringLiteral("BEGIN ARVEN_PEC.PKG_REGISTRO_ABATE.VERIFICA_CRONOLOGIA(:DIA, :NUMERO_BRINCO, :ID_LOTE_ABATE); COMMIT; END;"),
                                bind({{"DIA", 0.0}, {"NUMERO_BRINCO", QStringLiteral("SB-EX")}, {"ID_LOTE_ABATE", 10.0}})));
}

TEST_P(ClassificationTest, LayoutUseIsStampedWithTheServerClock)
{
    // The layout row is written through the copy's owner connection before the routine is called
    // through the test's own connection.
    testing_backend::fillCopy(path_, [](data::Connection& owner) {
        owner.execSQL(QStringLiteral("INSERT INTO ARVEN_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, NOVO_LAYOUT, ATIVO) VALUES (5, 'L', 1, 1)"));
    });
    c_->execSQL(QStringLiteral("BEGIN arven_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); END;"), bind({{"id_layout_exp", 5.0}}));
    // The stamp must equal the fixture's now_, which is the clock the server side reports.
    EXPECT_EQ(data::valueToDateTime(value(*c_, QStringLiteral("SELECT DATA_ULTIMA_UTILIZACAO FROM ARVEN_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 5"))), now_);
    // Layout 6 does not exist, so the routine raises an error.
    EXPECT_THROW(c_->execSQL(QStringLiteral("BEGIN arven_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); END;"),
                             bind({{"id_layout_exp", 6.0}})), EDatabaseError);
}

ARVEN_ON_BOTH_ENGINES(ClassificationTest);

}  // namespace
