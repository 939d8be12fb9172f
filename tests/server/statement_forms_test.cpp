// Runs the statements of forms/*.test, as the windows send them, on a small
// suite database of each engine: each must run, and give the stated rows or
// error. Format: tests/sql/cases/README.md; the database: forms/README.md.
#include "plant_fixture.h"
#include "platform/data/field_type.h"
#include "platform/data/value.h"
#include "platform/server/insert_row.h"
#include "tests/support/case_runner.h"

namespace arven::server::testing {
namespace {

const QString kForms = QStringLiteral(ARVEN_TEST_DATA_DIR "/forms");

// What the windows' statements need: a GTA with two DIAs for lot 20, three
// typifications, a weighing, an anomaly, an occurrence, label layouts of both
// kinds and a graphics package.
void writeForms(data::Connection& c)
{
    // The plant rows come first: the UPDATEs below only edit REGISTRO_ABATE rows 1 to 6, which
    // they expect writePlant to have created.
    writePlant(c);
    // Records 1 and 5 share CRACHA 0001/1, and records 2 and 6 share 0002/2 with different SEXO,
    // so the cases meet repeated CRACHA values.
    const struct { int id; const char* cracha; const char* sexo; } animals[] = {
        {1, "0001/1", "M"}, {2, "0002/2", "M"}, {3, "0003/3", "F"}, {4, "0004/4", "M"}, {5, "0001/1", "M"}, {6, "0002/2", "F"}};
    for (const auto& a : animals)
        c.execSQL(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET CRACHA = :C, SEXO = :S WHERE ID_REGISTRO_ABATE = :ID"),
                  bind({{"C", QString::fromLatin1(a.cracha)}, {"S", QString::fromLatin1(a.sexo)}, {"ID", a.id}}));
    // Record 1 is the one animal tied to DIA 501 and CARCACA_PESAGEM 900. Both rows are inserted
    // further down and point back to ID_REGISTRO_ABATE 1.
    c.execSQL(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ID_DIA = 501, PROCEDENCIA_DIF = 3, PROCEDENCIA_FINAL = 3, "
                             "ID_CARCACA_PESAGEM = 900 WHERE ID_REGISTRO_ABATE = 1"));
    c.execSQL(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET NUMERO_BRINCO = 'SB-UE' WHERE ID_REGISTRO_ABATE = 4"));
    // Flags DIF01, the reason used by typification 1 and by anomaly 700 below.
    c.execSQL(QStringLiteral("UPDATE ARVEN_PEC.MOTIVO_DESCLASSIFICACAO SET DESCLASSIFICA_DIF = 1 WHERE SIGLA = 'DIF01'"));
    insertRow(c, QStringLiteral("ARVEN_PEC.GENERO"), {{"ID_GENERO", 1}, {"DESCRICAO", QStringLiteral("BOVINO")}});
    insertRow(c, QStringLiteral("ARVEN_PEC.GENERO"), {{"ID_GENERO", 2}, {"DESCRICAO", QStringLiteral("BUBALINO")}});
    insertRow(c, QStringLiteral("ARVEN_PEC.ESPECIE_GADO"), {{"ID_ESPECIE", 1}, {"DESCRICAO", QStringLiteral("BOVINO")}, {"ID_GENERO", 1}});
    insertRow(c, QStringLiteral("ARVEN_PEC.ESPECIE_GADO"), {{"ID_ESPECIE", 2}, {"DESCRICAO", QStringLiteral("BUBALINO")}, {"ID_GENERO", 2}});
    insertRow(c, QStringLiteral("ARVEN_PEC.GENERO_IDADE"), {{"ID_GENERO", 1}, {"ID_IDADE", 1}});
    // Typification 1 is active with CONDENACAO and reason DIF01, 2 is inactive, and 3 is active
    // without CONDENACAO. Only 1 has a reason, so the others store a null QVariant.
    const struct { int id; const char* d; int ativo, cond; const char* motivo; } types[] = {
        {1, "CONDENADO DIF", 1, 1, "DIF01"}, {2, "INATIVA", 0, 0, nullptr}, {3, "NORMAL", 1, 0, nullptr}};
    for (const auto& t : types)
        insertRow(c, QStringLiteral("ARVEN_PEC.TIPIFICACAO_GADO"),
                  {{"ID_TIPIFICACAO_GADO", t.id}, {"DESCRICAO", QString::fromLatin1(t.d)}, {"ATIVO", t.ativo}, {"CONDENACAO", t.cond},
                   {"MOTIVO_DESCLASSIFICACAO", t.motivo ? QVariant(QString::fromLatin1(t.motivo)) : QVariant()}});
    // Weighing 900 uses typification 3, the active one without CONDENACAO.
    insertRow(c, QStringLiteral("ARVEN_PEC.CARCACA_PESAGEM"), {{"ID_CARCACA_PESAGEM", 900}, {"ID_REGISTRO_ABATE", 1}, {"ID_TIPIFICACAO_GADO", 3}});
    // Receipt 1, its item and LOTE_ABATE_CURRAL chain the receipt to lot 20, so GTA 1 on receipt 1
    // is lot 20's. FAIXA1_M 10 plus FAIXA1_F 5 gives 15, the item's QUANTIDADE.
    insertRow(c, QStringLiteral("ARVEN_PEC.RECEBIMENTO_GADO"), {{"ID_RECEBIMENTO_GADO", 1}, {"ID_ORDEM_COMPRA_GADO", 200}, {"CODIGO_EMPRESA", 1}});
    insertRow(c, QStringLiteral("ARVEN_PEC.ITEM_RECEBIMENTO_GADO"), {{"ID_ITEM_RECEBIMENTO_GADO", 1}, {"ID_RECEBIMENTO_GADO", 1}, {"QUANTIDADE", 15}});
    insertRow(c, QStringLiteral("ARVEN_PEC.LOTE_ABATE_CURRAL"), {{"ID_LOTE_ABATE_CURRAL", 1}, {"ID_LOTE_ABATE", 20}, {"ID_ITEM_RECEBIMENTO_GADO", 1}});
    insertRow(c, QStringLiteral("ARVEN_PEC.GTA"), {{"ID_GTA", 1}, {"ID_RECEBIMENTO_GADO", 1}, {"CODIGO_EMPRESA", 1}, {"NUMERO_GTA", QStringLiteral("G-1")},
                                                   {"FAIXA1_M", 10}, {"FAIXA1_F", 5}});
    // DIA 501 is male, DESCLASSIFICADO with CUR01, and carried by record 1. DIA 502 is female with
    // IDADE_MESES 30, and no animal points to it.
    insertRow(c, QStringLiteral("ARVEN_PEC.DIA"), {{"ID_DIA", 501}, {"ID_GTA", 1}, {"NUMERO_DIA", QStringLiteral("105500000000001")},
                                                   {"SEXO", QStringLiteral("M")}, {"DESCLASSIFICADO", 1}, {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("CUR01")}});
    insertRow(c, QStringLiteral("ARVEN_PEC.DIA"), {{"ID_DIA", 502}, {"ID_GTA", 1}, {"NUMERO_DIA", QStringLiteral("987654321000777")},
                                                   {"SEXO", QStringLiteral("F")}, {"IDADE_MESES", 30}});
    // Anomaly history is kept at three levels: DIA 501, GTA 1, and animal record 1 (row 700, band
    // A, MANUAL 1).
    insertRow(c, QStringLiteral("ARVEN_PEC.HISTORICO_ANOMALIA_DIA"), {{"ID_HISTORICO_ANOMALIA_DIA", 90}, {"ID_DIA", 501},
                                                                      {"RESULTADO_CLASSIFICACAO", QStringLiteral("NE")}, {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("CUR01")}});
    insertRow(c, QStringLiteral("ARVEN_PEC.HISTORICO_ANOMALIA_GTA"), {{"ID_HISTORICO_ANOMALIA_GTA", 1}, {"ID_GTA", 1},
                                                                      {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("FIN02")}});
    insertRow(c, QStringLiteral("ARVEN_PEC.HISTORICO_ANOMALIA"), {{"ID_HISTORICO_ANOMALIA", 700}, {"ID_REGISTRO_ABATE", 1}, {"RESULTADO_CLASSIFICACAO", QStringLiteral("NE")},
                                                                  {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("DIF01")}, {"PONTO_CONTROLE", QStringLiteral("DIF")},
                                                                  {"BANDA", QStringLiteral("A")}, {"MANUAL", 1}});
    insertRow(c, QStringLiteral("ARVEN_PEC.OCORRENCIA_QUALIDADE"), {{"ID_OCORRENCIA_QUALIDADE", 1}, {"CODIGO", QStringLiteral("HEM")}});
    insertRow(c, QStringLiteral("ARVEN_PEC.REGISTRO_ABATE_OCORRENCIA"), {{"ID_REGISTRO_ABATE_OCORRENCIA", 800}, {"ID_REGISTRO_ABATE", 1},
                                                                         {"ID_OCORRENCIA_QUALIDADE", 1}, {"BANDA", QStringLiteral("A")}});
    // Layout 1 (NOVO_LAYOUT 1) carries its own SQL with a :DATA_ABATE parameter and a template
    // naming CRACHA. Layout 2 (NOVO_LAYOUT 0) has neither and is built from one record holding one
    // field, LIT, of TAMANHO 4.
    insertRow(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP"), {{"ID_LAYOUT_EXP", 1}, {"DESCRICAO", QStringLiteral("ZPL")},
                                                          {"SQL", QStringLiteral("SELECT CRACHA FROM ARVEN_PEC.REGISTRO_ABATE WHERE DATA_ABATE = :DATA_ABATE")},
                                                          {"LAYOUT_ETIQUETA", QStringLiteral("^XA<<CRACHA>>^XZ")}, {"NOVO_LAYOUT", 1}, {"ATIVO", 1}});
    insertRow(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP"), {{"ID_LAYOUT_EXP", 2}, {"DESCRICAO", QStringLiteral("MATRICIAL")}, {"NOVO_LAYOUT", 0}, {"ATIVO", 1}});
    insertRow(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP_REGISTRO"), {{"ID_LAYOUT_EXP_REGISTRO", 1}, {"ID_LAYOUT_EXP", 2}, {"ORDEM", 1}});
    insertRow(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP_CAMPO"), {{"ID_LAYOUT_EXP_CAMPO", 1}, {"ID_LAYOUT_EXP_REGISTRO", 1}, {"ORDEM", 1},
                                                                {"NOME", QStringLiteral("LIT")}, {"TIPO", QStringLiteral("F")},
                                                                {"CONTEUDO", QStringLiteral("AB")}, {"TAMANHO", 4}});
    // Parameters of company 1, the company runForm selects for the session, with
    // LAYOUT_ETIQUETA_CLASSIFICACAO naming layout 1.
    insertRow(c, QStringLiteral("ARVEN_PEC.PARAMETROS"), {{"CODIGO_EMPRESA", 1}, {"LAYOUT_ETIQUETA_CLASSIFICACAO", 1}, {"REBAIXAMENTO_PROCEDENCIA", 1},
                                                          {"UTILIZA_DESCLASSIFICACAO_BANDA", 1}, {"UTILIZA_APONTAMENTO_OCORRENCIA", 1}});
    insertRow(c, QStringLiteral("ARVEN_PCP.PARAMETRO_BALANCA"), {{"CODIGO_EMPRESA", 1}, {"ESTACAO", QStringLiteral("BALANCA01")}, {"RESOLUCAO_IMPRESSORA_ZEBRA", 2}});
    // Graphics package 1 holds one file and is attached to layout 1 through LAYOUT_EXP_GRF.
    insertRow(c, QStringLiteral("ARVEN_PCP.PACOTE_GRF"), {{"ID_PACOTE_GRF", 1}, {"DESCRICAO", QStringLiteral("LOGOS")}});
    insertRow(c, QStringLiteral("ARVEN_PCP.ARQUIVOS_GRF"), {{"ID_ARQUIVOS_GRF", 10}, {"ID_PACOTE_GRF", 1}, {"NOME_ARQUIVO", QStringLiteral("LOGO.GRF")},
                                                            {"ARQUIVO", QStringLiteral("~DGLOGO,00004,001,FF00FF00")}});
    insertRow(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP_GRF"), {{"ID_LAYOUT_EXP", 1}, {"ID_PACOTE_GRF", 1}});
}

// Each statement through its own lease, as the windows' datasets run them.
class LeaseCaseDatabase : public cases::CaseDatabase {
public:
    // Holds only a reference, so the connection must outlive this object. In runForm the
    // connection is declared first and so is destroyed last.
    explicit LeaseCaseDatabase(data::Connection& c) : c_(c) {}

    // Statements run for effect take the same lease path, and their fetched rows are discarded.
    void execute(const QString& sql, const std::vector<cases::CaseParam>& params) override { run(sql, params, false); }

    // The boolean is ignored, so every statement is acquired, executed and fetched alike.
    cases::CaseResult run(const QString& sql, const std::vector<cases::CaseParam>& params, bool) override
    {
        // Cleared first so that if acquire throws, lastSent reports the placeholder instead of the
        // previous statement's text.
        sent_.clear();
        data::Params p;
        for (const cases::CaseParam& cp : params) p.add(cp.name).setValue(cp.value);
        auto lease = c_.acquire(sql);
        // Captured before execute, so a statement that then fails still leaves its translated text
        // for lastSent.
        sent_ = lease->translatedText();
        lease->execute(p);
        cases::CaseResult r;
        // Column names and type names are recorded in column order, one entry of each per column.
        for (const data::ColumnInfo& col : lease->columns()) {
            r.columns << col.name;
            r.types << data::fieldTypeName(col.type.type);
        }
        std::vector<QVariant> row;
        while (lease->fetch(row)) r.rows.push_back(row);
        return r;
    }

    // Returns the placeholder when nothing was captured, as after acquire has thrown.
    QString lastSent() const override { return sent_.isEmpty() ? QStringLiteral("(not translated)") : sent_; }

private:
    data::Connection& c_;
    QString sent_;
};

// One test per case, supplied by ARVEN_CASE_FILE. This fixture keeps SuiteDatabase's backend, and
// the subclass below switches to Postgres, so each case runs on both.
class StatementForms : public SuiteDatabase, public ::testing::WithParamInterface<cases::Case> {
protected:
    void runForm();
};

class StatementFormsOnPostgres : public StatementForms {
protected:
    Backend backend() const override { return Backend::Postgres; }
};

TEST_P(StatementForms, Runs) { runForm(); }
TEST_P(StatementFormsOnPostgres, Runs) { runForm(); }

void StatementForms::runForm()
{
    // The suite database is built with writeForms before any connection opens. If create marked
    // the test skipped, nothing else runs.
    create(writeForms);
    if (IsSkipped()) return;
    auto c = open();
    // The session's working company and its key lists (session-private rows).
    c->execSQL(QStringLiteral("BEGIN ARVEN.PKG_ARVEN.SET_EMPRESA(1); END;"));
    // Keys 10, 1 and 99 hold NUMERO values and key 2 a CARACTER value. They go through connection
    // c, the same one the leases use, because these rows belong to the session.
    c->execSQL(QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN (CHAVE, NUMERO) VALUES (10, 4)"));
    c->execSQL(QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1)"));
    c->execSQL(QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN (CHAVE, NUMERO) VALUES (99, 1)"));
    c->execSQL(QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN (CHAVE, CARACTER) VALUES (2, 'A')"));
    // Every statement of the case goes through this wrapper, each on its own lease of c.
    LeaseCaseDatabase db(*c);
    // The backend goes with the case, so runCase knows which engine it is checking.
    cases::runCase(GetParam(), db, backend());
}

// Registers one case file under both fixtures, so a stem listed once runs on both engines.
#define ARVEN_FORM_CASES(stem)                        \
    ARVEN_CASE_FILE(StatementForms, kForms, stem);    \
    ARVEN_CASE_FILE(StatementFormsOnPostgres, kForms, stem)

ARVEN_FORM_CASES(animal_editing);
ARVEN_FORM_CASES(sequence);
ARVEN_FORM_CASES(anomaly_history);
ARVEN_FORM_CASES(anomaly_removal);
ARVEN_FORM_CASES(occurrences);
ARVEN_FORM_CASES(dia_check);
ARVEN_FORM_CASES(anomaly_storage);
ARVEN_FORM_CASES(labels);
ARVEN_FORM_CASES(graphics);

// A plain test with no database fixture, working from the folder path alone.
TEST(StatementFormsFolder, EveryFileRuns) { cases::expectEveryFileRuns(kForms); }

}  // namespace
}  // namespace arven::server::testing
