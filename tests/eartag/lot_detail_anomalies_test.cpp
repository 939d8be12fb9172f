
namespace arven::eartag_testing {
namespace {

struct NewRowCase {
    const char* name;
    QStringList setup;
    int animal;
    QVariant ponto;
    QVariant motivo;
    QVariant resultado;
};

class AnomalyNewRow : public LotDetailAnomalyTest, public ::testing::WithParamInterface<NewRowCase> {};

TEST_P(AnomalyNewRow, StartsOnTheAnimalWithTheLastPointAndLocksTheAnimalGridUntilCancelled)
{
    const NewRowCase& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openOn(c.animal, c.setup);
    data::ClientDataSet& tab = *w.cds_HistoricoAnomalia;
    dialogs.clear();
    w.b_adicionaAnomalia->click();
    ASSERT_EQ(tab.state(), data::DataSetState::Insert);
    EXPECT_TRUE(dialogs.records().empty());
    EXPECT_GT(tab.fieldByName(QStringLiteral("ID_HISTORICO_ANOMALIA")).asFloat(), 100);  // from the sequence
    EXPECT_EQ(tab.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asInteger(), c.animal);
    EXPECT_EQ(tab.fieldByName(QStringLiteral("MANUAL")).asInteger(), 1);
    EXPECT_EQ(tab.fieldByName(QStringLiteral("BANDA")).asString(), QStringLiteral("AB"));
    EXPECT_EQ(tab.fieldByName(QStringLiteral("PONTO_CONTROLE")).value(), c.ponto);
    EXPECT_EQ(tab.fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).value(), c.motivo);
    EXPECT_EQ(tab.fieldByName(QStringLiteral("RESULTADO_CLASSIFICACAO")).value(), c.resultado);
    EXPECT_FALSE(w.cxGridGTA->isEnabled());
    EXPECT_FALSE(w.Panel2->isEnabled());
    tab.cancel();
    EXPECT_TRUE(w.cxGridGTA->isEnabled());
    EXPECT_TRUE(w.Panel2->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, AnomalyNewRow,
    ::testing::Values(
        NewRowCase{"DowngradeOnTakesTheLastPoint", {}, 42, QStringLiteral("DIF"), QVariant(), QVariant()},
        NewRowCase{"DowngradeOffHasNoPoint", {kDowngradeOff}, 42, QVariant(), QVariant(), QVariant()},
        NewRowCase{"LastPointPhAlsoTakesThePhReason",
                   {QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ULTIMO_PONTO_ATUALIZADO = 'PH' WHERE ID_REGISTRO_ABATE = 43"),
                    QStringLiteral("INSERT INTO ARVEN_PEC.DESTINO_ABATE_MOTIVO (ID_DESTINO_ABATE, MOTIVO_DESCLASSIFICACAO, "
                                   "DESCLASSIFICA, RESULTADO_CLASSIFICACAO) VALUES (2, 'PH', 1, 'PX')")},
                   43, QStringLiteral("PH"), QStringLiteral("PH"), QStringLiteral("PX")}),
    [](const ::testing::TestParamInfo<NewRowCase>& i) { return std::string(i.param.name); });

struct MarkCase {
    const char* name;
    std::vector<int> marked;
    int answer;     // 0: no question
    bool rowOpen;
};

class AnomalyMarks : public LotDetailAnomalyTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(AnomalyMarks, AskOnlyWithSeveralMarkedAndNoAddsNothing)
{
    const MarkCase& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openOn(43);
    for (int a : c.marked) {
        moveTo(a);
        edit({{"ETIQUETA", 1}});
        ASSERT_TRUE(post());
    }
    moveTo(43);
    dialogs.clear();
    if (c.answer) dialogs.expect(QStringLiteral("Deseja gerar esta anomalia para todos os resgistros selecionados ?"), c.answer);
    w.b_adicionaAnomalia->click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.records().size(), c.answer ? 1u : 0u);
    EXPECT_EQ(w.cds_HistoricoAnomalia->state(), c.rowOpen ? data::DataSetState::Insert : data::DataSetState::Browse);
    EXPECT_EQ(w.cxGridGTA->isEnabled(), !c.rowOpen);
    EXPECT_EQ(w.cds_HistoricoAnomalia->recordCount(), c.rowOpen ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, AnomalyMarks,
    ::testing::Values(MarkCase{"NoneMarked", {}, 0, true}, MarkCase{"OneMarked", {41}, 0, true},
                      MarkCase{"TwoMarkedYes", {41, 42}, ui::mrYes, true},
                      MarkCase{"TwoMarkedNo", {41, 42}, ui::mrNo, false}),
    [](const ::testing::TestParamInfo<MarkCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace arven::eartag_testing
