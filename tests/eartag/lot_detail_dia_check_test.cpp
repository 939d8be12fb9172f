// The DIA consistency check of a posted animal (traceability 2): which DIA
// motives are recorded or taken away, the row's leading motive, the DIA
// given by its short form, and the sex count against the lot's GTAs.
#include "lot_detail_posting_fixture.h"

namespace arven::eartag_testing {
namespace {

using Values = std::vector<std::pair<const char*, QVariant>>;

struct DiaCase {
    const char* name;
    QStringList setup;
    int animal;
    Values values;
    QStringList anomalies;  // motive|band|point|result, all of the animal's after the post
    QString record;         // ID_DIA|MOTIVO_DESCLASSIFICACAO|ULTIMO_PONTO_ATUALIZADO on the server
};

class DiaConsistency : public LotDetailPostingTest, public ::testing::WithParamInterface<DiaCase> {};

TEST_P(DiaConsistency, RecordsOrRemovesTheDiaMotivesAndSetsTheLeadingOne)
{
    const DiaCase& c = GetParam();
    openOn(c.animal, c.setup);
    edit({});
    for (const auto& [f, v] : c.values) detail->cds_Brincos->fieldByName(QString::fromLatin1(f)).setValue(v);
    ASSERT_TRUE(post());
    EXPECT_EQ(anomalies(c.animal), c.anomalies);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_DIA, MOTIVO_DESCLASSIFICACAO, ULTIMO_PONTO_ATUALIZADO FROM ARVEN_PEC.REGISTRO_ABATE "
                                  "WHERE ID_REGISTRO_ABATE = %1").arg(c.animal)),
              QStringList{c.record});
}

QString dia(const char* motive) { return QStringLiteral("%1|AB|CAL|NE").arg(QString::fromLatin1(motive)); }
QString anomalyRow(int id, int animal, const char* motive)
{
    return QStringLiteral("INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, MOTIVO_DESCLASSIFICACAO, "
                          "RESULTADO_CLASSIFICACAO, PONTO_CONTROLE, BANDA, MANUAL) VALUES (%1, %2, '%3', 'NE', 'CAL', 'AB', 0)")
        .arg(id).arg(animal).arg(QString::fromLatin1(motive));
}

INSTANTIATE_TEST_SUITE_P(
    Motives, DiaConsistency,
    ::testing::Values(
        // The six characters from position 10 find the full DIA: a female of
        // 30 months against a male of age 1 with no ear tag.
        DiaCase{"ShortDiaFoundLikeTheFullNumber", {}, 43, {{"NUMERO_DIA", QStringLiteral("123456")}},
                {dia("B#D.I.A."), dia("I#D.I.A."), dia("S#D.I.A.")}, QStringLiteral("405|B#D.I.A.|CAL")},
        // Tagged with its own DIA number again: nothing to record.
        DiaCase{"EarTagIsTheDiaNumber", {}, 43, {{"NUMERO_BRINCO", QStringLiteral("DIA-C")}}, {}, QStringLiteral("403|NULL|NULL")},
        DiaCase{"EarTagOtherThanTheDia", {}, 41, {{"NUMERO_BRINCO", QStringLiteral("DIA-D")}}, {dia("B#D.I.A."), kHem},
                QStringLiteral("401|B#D.I.A.|CAL")},
        DiaCase{"SbExNeverRaisesTheEarTagMotive", {}, 41, {{"NUMERO_BRINCO", QStringLiteral("SB-EX")}}, {kHem},
                QStringLiteral("401|HEM|CUR")},
        // Without a DIA only the ear-tag motive, though the sex changed too.
        DiaCase{"SemDiaRaisesOnlyTheEarTagMotive", {}, 41, {{"NUMERO_DIA", QStringLiteral("Sem DIA")}, {"SEXO", QStringLiteral("F")}},
                {dia("B#D.I.A."), kHem}, QStringLiteral("NULL|B#D.I.A.|CAL")},
        DiaCase{"BreedOtherThanTheDia", {}, 41, {{"ID_RACA", 2}}, {kHem, dia("R#D.I.A.")}, QStringLiteral("401|R#D.I.A.|CAL")},
        // An origin without a row for the motive compares nothing.
        DiaCase{"OriginWithoutTheMotive", {QStringLiteral("DELETE FROM ARVEN_PEC.DESTINO_ABATE_MOTIVO WHERE MOTIVO_DESCLASSIFICACAO = 'R#D.I.A.'")},
                41, {{"ID_RACA", 2}}, {kHem}, QStringLiteral("401|NULL|CUR")},
        // Already recorded: not inserted twice, the motive is still the row's.
        DiaCase{"ExistingAnomalyNotInsertedTwice", {anomalyRow(95, 41, "B#D.I.A.")}, 41, {{"NUMERO_BRINCO", QStringLiteral("DIA-D")}},
                {dia("B#D.I.A."), kHem}, QStringLiteral("401|B#D.I.A.|CUR")},
        // The difference is gone: the anomaly goes and with the last one the motive.
        DiaCase{"RemovingTheLastAnomalyEmptiesTheMotive",
                {QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET NUMERO_BRINCO = 'OUTRO', MOTIVO_DESCLASSIFICACAO = 'B#D.I.A.' "
                                "WHERE ID_REGISTRO_ABATE = 43"),
                 anomalyRow(96, 43, "B#D.I.A.")},
                43, {{"NUMERO_BRINCO", QStringLiteral("DIA-C")}}, {}, QStringLiteral("403|NULL|NULL")},
        // Another anomaly left: it becomes the motive (condemnations first).
        DiaCase{"RemovingFallsBackToTheNextMotive",
                {QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET NUMERO_BRINCO = 'OUTRO' WHERE ID_REGISTRO_ABATE = 43"),
                 anomalyRow(96, 43, "B#D.I.A."), anomalyRow(97, 43, "DIF01"), anomalyRow(98, 43, "ZZZ")},
                43, {{"NUMERO_BRINCO", QStringLiteral("DIA-C")}},
                {QStringLiteral("DIF01|AB|CAL|NE"), QStringLiteral("ZZZ|AB|CAL|NE")}, QStringLiteral("403|DIF01|NULL")}),
    [](const ::testing::TestParamInfo<DiaCase>& i) { return std::string(i.param.name); });

TEST_F(LotDetailPostingTest, ChangingDiaAndEarTagTogetherRunsOnlyTheDiaDuplicateTest)
{
    openOn(43);
    edit({{"NUMERO_DIA", QStringLiteral("DIA-D")}, {"NUMERO_BRINCO", QStringLiteral("BR7")}});
    data::TraceRecorder trace(Global_Library->DBXConnection);
    ASSERT_TRUE(post());
    std::vector<QString> tipos;
    for (const data::TraceEntry& e : trace.entries())
        if (e.original.contains(QStringLiteral("COUNT(*) QUANTIDADE")))
            for (const auto& [name, value] : e.bound)
                if (QString(name).remove(QLatin1Char(':')).compare(QStringLiteral("TIPO"), Qt::CaseInsensitive) == 0) tipos.push_back(value.toString());
    EXPECT_EQ(tipos, std::vector<QString>{QStringLiteral("DIA")});
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_DIA, NUMERO_BRINCO FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 43")),
              QStringList{QStringLiteral("404|BR7")});
}

// The lot's GTAs declare 10 males; besides animals 41 and 42, eight more
// males were slaughtered in the lot.
const QStringList kTenMales = [] {
    QStringList s{QStringLiteral("UPDATE ARVEN_PEC.GTA SET FAIXA1_M = 6, FAIXA2_M = 4 WHERE ID_GTA = 40")};
    for (int i = 0; i < 8; ++i)
        s << QStringLiteral("INSERT INTO ARVEN_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, CODIGO_EMPRESA, DATA_ABATE, "
                            "SEQUENCIA_ABATE, SEXO) VALUES (%1, 40, 1, DATE '2024-12-13', %2, 'M')").arg(70 + i).arg(10 + i);
    return s;
}();

TEST_F(LotDetailPostingTest, TheSexExceedsTheGtasOnlyWhenTheAnimalWasNotAlreadyCountedAsSuch)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(43, QStringList(kTenMales)
                                                    << QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET SEXO = 'F' WHERE ID_REGISTRO_ABATE = 43"));
    // Female now, so not among the 10 males: an eleventh disqualifies.
    edit({{"SEXO", QStringLiteral("M")}});
    EXPECT_TRUE(w.ExcedeQuantidadeSexo(QStringLiteral("SEXO")));
    EXPECT_FALSE(w.ExcedeQuantidadeSexo(QStringLiteral("IDADE")));
    ASSERT_TRUE(post());
    EXPECT_EQ(anomalies(43), QStringList{dia("S#D.I.A.")});

    // Now one of 11 males on the server; with 11 declared, it no longer exceeds.
    exec(QStringLiteral("UPDATE ARVEN_PEC.GTA SET FAIXA3_M = 1 WHERE ID_GTA = 40"));
    edit({{"SEXO", QStringLiteral("M")}, {"ID_RACA", 1}});
    EXPECT_FALSE(w.ExcedeQuantidadeSexo(QStringLiteral("SEXO")));
    detail->cds_Brincos->cancel();
}

TEST_F(LotDetailPostingTest, AnAnimalAlreadyMaleIsNotCountedTwice)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(43, QStringList(kTenMales) << QStringLiteral("DELETE FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 77"));
    // 41, 42, 43 and seven more: 10 males, 43 among them.
    edit({{"ID_RACA", 2}});
    EXPECT_FALSE(w.ExcedeQuantidadeSexo(QStringLiteral("SEXO")));
    detail->cds_Brincos->fieldByName(QStringLiteral("SEXO")).setValue(QStringLiteral("F"));
    EXPECT_TRUE(w.ExcedeQuantidadeSexo(QStringLiteral("SEXO")));  // the GTAs declare no female
    detail->cds_Brincos->cancel();
}

}  // namespace
}  // namespace arven::eartag_testing
