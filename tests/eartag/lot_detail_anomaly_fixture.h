#pragma once
// The posting plant with reasons for every check of the anomaly tab: TODOS
// (active, visibility 'A', visible everywhere; disqualifies at lot 40's
// destination with result "NE"), CURP (visibility 'P', visible at the pen
// only), VISB (visibility 'B', visible everywhere), INAT (inactive), NULO
// (null ATIVO, visible everywhere) and SEMD (active, visible everywhere,
// without a rule at any destination).
#include "lot_detail_posting_fixture.h"

namespace arven::eartag_testing {

inline void fillAnomalyPlant(data::Connection& c)
{
    fillPostingPlant(c);
    struct Reason {
        const char* sigla;
        QVariant ativo;
        const char* visibilidade;
        bool everywhere;
    };
    const Reason reasons[] = {{"TODOS", 1, "A", true}, {"CURP", 1, "P", false}, {"VISB", 1, "B", true},
                              {"INAT", 0, "A", true},  {"NULO", QVariant(), "A", true}, {"SEMD", 1, "A", true}};
    for (const Reason& r : reasons) {
        const int all = r.everywhere ? 1 : 0;
        row(c, QStringLiteral("ARVEN_PEC.MOTIVO_DESCLASSIFICACAO"), {{"SIGLA", QString::fromLatin1(r.sigla)},
            {"DESCRICAO", QString::fromLatin1(r.sigla)}, {"ATIVO", r.ativo}, {"VISIBILIDADE", QString::fromLatin1(r.visibilidade)},
            {"VISIB_CURRAL", 1}, {"VISIB_CALHA", all}, {"VISIB_CRONOLOGIA", all}, {"VISIB_DIF", all},
            {"VISIB_CLASSFINAL", all}, {"VISIB_PH", all}, {"VISIB_CAMARA", all}});
        if (QLatin1String(r.sigla) != QLatin1String("SEMD"))
            row(c, QStringLiteral("ARVEN_PEC.DESTINO_ABATE_MOTIVO"), {{"ID_DESTINO_ABATE", 2},
                {"MOTIVO_DESCLASSIFICACAO", QString::fromLatin1(r.sigla)}, {"DESCLASSIFICA", 1},
                {"RESULTADO_CLASSIFICACAO", QStringLiteral("NE")}});
    }
}

class LotDetailAnomalyTest : public LotDetailPostingTest {
protected:
    static void SetUpTestSuite() { createPlant(fillAnomalyPlant); }

    // Opens a new anomaly row of the current animal with `values`.
    void newAnomaly(std::initializer_list<std::pair<const char*, QVariant>> values)
    {
        data::ClientDataSet& tab = *detail->cds_HistoricoAnomalia;
        tab.append();
        for (const auto& [f, v] : values) tab.fieldByName(QString::fromLatin1(f)).setValue(v);
    }

    // Posts the anomaly row; a refusal (silent abort) reports false.
    bool postAnomaly()
    {
        try {
            detail->cds_HistoricoAnomalia->post();
            return true;
        } catch (const EAbort&) {
            return false;
        }
    }
};

}  // namespace arven::eartag_testing
