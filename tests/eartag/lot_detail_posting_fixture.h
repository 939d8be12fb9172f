#pragma once
// The detail plant made ready for the editing rules: lot 40 (origin "MI")
// disqualifies by the four DIA motives; the final destination of its animals
// is "EU", where the condemnation DIF01 disqualifies and FIN02 does not;
// typifications 3 (condemns, DIF01) and 4 (condemns, FIN02) are active, 2
// and 5 inactive; species 1 allows age 1 only; animal 41 has weighing 900;
// the lot's DIAs state sex M, breed 1 and 20 months, and DIA 405
// (105500000123456) a female of 30 months; lot 60 of company 2, same day,
// has an animal on DIA-E (406, of lot 40) with ear tag BR61.
#include "lot_detail_fixture.h"

#include "platform/data/errors.h"
#include "platform/data/value_compare.h"
#include "platform/ui/application.h"

#include <QRegularExpression>

namespace arven::eartag_testing {

inline void fillPostingPlant(data::Connection& c)
{
    fillDetailPlant(c);
    auto exec = [&c](const char* sql) { c.execSQL(QString::fromUtf8(sql), data::Params{}); };
    row(c, QStringLiteral("ARVEN_PEC.GENERO"), {{"ID_GENERO", 1}, {"DESCRICAO", QStringLiteral("BOVINO")}});
    row(c, QStringLiteral("ARVEN_PEC.ESPECIE_GADO"), {{"ID_ESPECIE", 1}, {"DESCRICAO", QStringLiteral("BOI")}, {"ID_GENERO", 1}});
    row(c, QStringLiteral("ARVEN_PEC.IDADE"), {{"ID_IDADE", 2}, {"DESCRICAO", QStringLiteral("25 A 36 MESES")}, {"CODIGO_IDADE", 2},
        {"MESES_INICIO", 25}, {"MESES_FIM", 36}});
    exec("UPDATE ARVEN_PEC.IDADE SET MESES_INICIO = 0, MESES_FIM = 24 WHERE ID_IDADE = 1");
    row(c, QStringLiteral("ARVEN_PEC.GENERO_IDADE"), {{"ID_GENERO", 1}, {"ID_IDADE", 1}});

    for (const char* m : {"DIF01", "FIN02", "B#D.I.A.", "S#D.I.A.", "I#D.I.A.", "R#D.I.A."})
        row(c, QStringLiteral("ARVEN_PEC.MOTIVO_DESCLASSIFICACAO"), {{"SIGLA", QString::fromLatin1(m)},
            {"DESCRICAO", QString::fromLatin1(m)}, {"ATIVO", 1}, {"DESCLASSIFICA_DIF", QString::fromLatin1(m) == "DIF01" ? 1 : 0}});
    row(c, QStringLiteral("ARVEN_PEC.TIPIFICACAO_GADO"), {{"ID_TIPIFICACAO_GADO", 3}, {"DESCRICAO", QStringLiteral("CONDENADO DIF")},
        {"ATIVO", 1}, {"CONDENACAO", 1}, {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("DIF01")}});
    row(c, QStringLiteral("ARVEN_PEC.TIPIFICACAO_GADO"), {{"ID_TIPIFICACAO_GADO", 4}, {"DESCRICAO", QStringLiteral("CONDENADO FIN")},
        {"ATIVO", 1}, {"CONDENACAO", 1}, {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("FIN02")}});
    row(c, QStringLiteral("ARVEN_PEC.TIPIFICACAO_GADO"), {{"ID_TIPIFICACAO_GADO", 5}, {"DESCRICAO", QStringLiteral("INATIVO")},
        {"ATIVO", 0}});
    row(c, QStringLiteral("ARVEN_PEC.DESTINO_ABATE_MOTIVO"), {{"ID_DESTINO_ABATE", 1}, {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("DIF01")},
        {"DESCLASSIFICA", 1}, {"RESULTADO_CLASSIFICACAO", QStringLiteral("NE")}});
    row(c, QStringLiteral("ARVEN_PEC.DESTINO_ABATE_MOTIVO"), {{"ID_DESTINO_ABATE", 1}, {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("FIN02")},
        {"DESCLASSIFICA", 0}, {"RESULTADO_CLASSIFICACAO", QStringLiteral("EX")}});
    for (const char* m : {"B#D.I.A.", "S#D.I.A.", "I#D.I.A.", "R#D.I.A."})
        row(c, QStringLiteral("ARVEN_PEC.DESTINO_ABATE_MOTIVO"), {{"ID_DESTINO_ABATE", 2},
            {"MOTIVO_DESCLASSIFICACAO", QString::fromLatin1(m)}, {"DESCLASSIFICA", 1}, {"RESULTADO_CLASSIFICACAO", QStringLiteral("NE")}});

    exec("UPDATE ARVEN_PEC.DIA SET SEXO = 'M', ID_RACA = 1, IDADE_MESES = 20 WHERE ID_GTA = 40");
    row(c, QStringLiteral("ARVEN_PEC.DIA"), {{"ID_DIA", 405}, {"ID_GTA", 40}, {"NUMERO_DIA", QStringLiteral("105500000123456")},
        {"SEXO", QStringLiteral("F")}, {"ID_RACA", 1}, {"IDADE_MESES", 30}});
    row(c, QStringLiteral("ARVEN_PEC.DIA"), {{"ID_DIA", 406}, {"ID_GTA", 40}, {"NUMERO_DIA", QStringLiteral("DIA-E")},
        {"SEXO", QStringLiteral("M")}, {"ID_RACA", 1}, {"IDADE_MESES", 20}});
    exec("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ID_ESPECIE = 1, PROCEDENCIA_CLASSFINAL = 1, PROCEDENCIA_CLASSFINAL_B = 1 "
         "WHERE ID_LOTE_ABATE = 40");
    row(c, QStringLiteral("ARVEN_PEC.CARCACA_PESAGEM"), {{"ID_CARCACA_PESAGEM", 900}, {"ID_REGISTRO_ABATE", 41},
        {"ID_TIPIFICACAO_GADO", 1}, {"ID_TIPIFICACAO_GADO_B", 2}});
    exec("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ID_CARCACA_PESAGEM = 900 WHERE ID_REGISTRO_ABATE = 41");

    // New anomaly rows get ids past those the tests write by hand.
    for (int i = 0; i < 100; ++i) {
        auto lease = c.acquire(QStringLiteral("SELECT ARVEN_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL FROM DUAL"));
        lease->execute({});
        std::vector<QVariant> r;
        lease->fetch(r);
    }
    lot(c, 60, 2, kToday, 1, 3, 1, true, false, 3);
    row(c, QStringLiteral("ARVEN_PEC.REGISTRO_ABATE"), {{"ID_REGISTRO_ABATE", 61}, {"ID_LOTE_ABATE", 60},
        {"CODIGO_EMPRESA", 2}, {"DATA_ABATE", at(kToday)}, {"SEQUENCIA_ABATE", 1}, {"ID_DIA", 406},
        {"NUMERO_BRINCO", QStringLiteral("BR61")}, {"SEXO", QStringLiteral("M")}});
}

// Animal 41's one anomaly in the plant, as the anomaly queries list it.
inline const QString kHem = QStringLiteral("HEM|AB|CUR|EX");
// Animal 41 already on typification 3 with its DIF01 anomaly on both bands.
inline const QStringList kOnCondemned{
    QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ID_TIPIFICACAO = 3, ID_TIPIFICACAO_B = 3 WHERE ID_REGISTRO_ABATE = 41"),
    QStringLiteral("INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, MOTIVO_DESCLASSIFICACAO, "
                   "RESULTADO_CLASSIFICACAO, PONTO_CONTROLE, BANDA, MANUAL) VALUES (90, 41, 'DIF01', 'NE', 'DIF', 'A', 0)"),
    QStringLiteral("INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, MOTIVO_DESCLASSIFICACAO, "
                   "RESULTADO_CLASSIFICACAO, PONTO_CONTROLE, BANDA, MANUAL) VALUES (91, 41, 'DIF01', 'NE', 'DIF', 'B', 0)")};

class LotDetailPostingTest : public LotDetailTest {
protected:
    static void SetUpTestSuite() { createPlant(fillPostingPlant); }

    // Runs `sql` on the plant, then opens the detail window of lot 40 on `animal`.
    TF_ManutencaoBrincosDetalhe& openOn(int animal, const QStringList& setup = {})
    {
        if (!setup.isEmpty()) {
            loginSupervisor();
            for (const QString& s : setup) exec(s);
            Global_Library->DBXConnection.close();
        }
        TF_ManutencaoBrincosDetalhe& w = openDetail(40);
        moveTo(animal);
        return w;
    }

    // Puts the current animal into editing with `values`.
    void edit(std::initializer_list<std::pair<const char*, QVariant>> values)
    {
        data::ClientDataSet& cds = *detail->cds_Brincos;
        if (cds.state() == data::DataSetState::Browse) cds.edit();
        for (const auto& [f, v] : values) cds.fieldByName(QString::fromLatin1(f)).setValue(v);
    }

    // Posts; a refusal (silent abort) is swallowed and reported as false.
    bool post()
    {
        try {
            detail->cds_Brincos->post();
            return true;
        } catch (const EAbort&) {
            return false;
        }
    }

    // Rows of a query as "a|b|c" lines, read on `c` (this station's connection by default).
    QStringList rows(const QString& sql, data::Connection* c = nullptr)
    {
        data::Query q(c ? c : &Global_Library->DBXConnection);
        q.setSQL(sql);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << (q.field(i).isNull() ? QStringLiteral("NULL") : q.field(i).asString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    QStringList anomalies(int animal)
    {
        return rows(QStringLiteral("SELECT MOTIVO_DESCLASSIFICACAO, BANDA, PONTO_CONTROLE, RESULTADO_CLASSIFICACAO "
                                   "FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = %1 "
                                   "ORDER BY MOTIVO_DESCLASSIFICACAO, BANDA").arg(animal));
    }

    // Statements of the trace that change the server.
    static QStringList writes(const data::TraceRecorder& trace)
    {
        static const QRegularExpression write(QStringLiteral("^\\s*(INSERT|UPDATE|DELETE|BEGIN|DECLARE|MERGE)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
        QStringList out;
        for (const data::TraceEntry& e : trace.entries())
            if (write.match(e.original).hasMatch()) out << e.original.simplified();
        return out;
    }
};

// The printing tests: the message window sounds its alert, which stays
// silent while they run.
class LotDetailPrintingTestBase : public LotDetailPostingTest {
protected:
    void SetUp() override
    {
        LotDetailPostingTest::SetUp();
        previousBeep_ = ui::setBeepHook([] {});
    }
    void TearDown() override
    {
        LotDetailPostingTest::TearDown();
        ui::setBeepHook(previousBeep_);
    }

private:
    std::function<void()> previousBeep_;
};

}  // namespace arven::eartag_testing

// Readable failures for texts and lists of texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }
