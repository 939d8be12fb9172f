// Runs every statement of statement_forms.txt, as the windows send it, on a
// small suite database: each must run, and give the stated result where
// one is written down.
#include "plant_fixture.h"
#include "platform/data/value.h"
#include "platform/server/insert_row.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace arven::server::testing {
namespace {

struct Expectation {
    QString query;      // empty: the statement's own rows
    QStringList cells;  // the first row's leading cells; empty list with noRows
    bool noRows = false;
    bool given = false;
};

struct Form {
    QString name;
    int line = 0;
    QString sql;
    std::vector<std::pair<QString, QVariant>> binds;
    Expectation own;
    Expectation check;
    QString error;  // the statement must be refused with this in the message
};

QVariant parseValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) return QVariant();
    if (t.startsWith(QLatin1String("DATE '")))
        return QDateTime(QDate::fromString(t.mid(6, 10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')) && t.size() >= 2)
        return t.mid(1, t.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    if (t.contains(QLatin1Char('.'))) return t.toDouble();
    return t.toLongLong();
}

Expectation parseExpect(const QString& text)
{
    Expectation e;
    e.given = true;
    if (text.trimmed() == QLatin1String("(no rows)")) {
        e.noRows = true;
        return e;
    }
    for (const QString& cell : text.split(QLatin1Char('|'))) {
        const QString c = cell.trimmed();
        e.cells << (c.size() >= 2 && c.startsWith(QLatin1Char('\'')) && c.endsWith(QLatin1Char('\'')) ? cell.trimmed().mid(1, c.size() - 2) : c);
    }
    return e;
}

std::vector<Form> loadForms()
{
    std::vector<Form> out;
    QFile file(QStringLiteral(ARVEN_TEST_DATA_DIR "/statement_forms.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
    QTextStream in(&file);
    int lineNo = 0;
    Form* f = nullptr;
    bool afterCheck = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        if (line.startsWith(QLatin1String("=== "))) {
            f = &out.emplace_back();
            f->name = line.mid(4).trimmed();
            f->line = lineNo;
            afterCheck = false;
            continue;
        }
        if (!f || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char(':'))) {
            const int eq = line.indexOf(QLatin1Char('='));
            f->binds.emplace_back(line.mid(1, eq - 1).trimmed(), parseValue(line.mid(eq + 1)));
        } else if (line.startsWith(QLatin1String("expect:"))) {
            (afterCheck ? f->check : f->own) = parseExpect(line.mid(7));
        } else if (line.startsWith(QLatin1String("error:"))) {
            f->error = line.mid(6).trimmed();
        } else if (line.startsWith(QLatin1String("check:"))) {
            f->check.query = line.mid(6).trimmed();
            afterCheck = true;
        } else if (!line.trimmed().isEmpty()) {
            f->sql += (f->sql.isEmpty() ? QString() : QStringLiteral("\n")) + line;
        }
    }
    for (Form& f : out) f.sql.replace(QLatin1String("{CR}\n"), QLatin1String("\r"));
    return out;
}

QString cellText(const QVariant& v)
{
    if (data::isNull(v)) return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return data::valueToString(v);
}

// What the window's queries need: a GTA with two DIAs for lot 20, three
// typifications, a weighing, an anomaly, an occurrence, label layouts of both
// kinds and a graphics package.
void writeForms(data::Connection& c)
{
    writePlant(c);
    const struct { int id; const char* cracha; const char* sexo; } animals[] = {
        {1, "0001/1", "M"}, {2, "0002/2", "M"}, {3, "0003/3", "F"}, {4, "0004/4", "M"}, {5, "0001/1", "M"}, {6, "0002/2", "F"}};
    for (const auto& a : animals)
        c.execSQL(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET CRACHA = :C, SEXO = :S WHERE ID_REGISTRO_ABATE = :ID"),
                  bind({{"C", QString::fromLatin1(a.cracha)}, {"S", QString::fromLatin1(a.sexo)}, {"ID", a.id}}));
    c.execSQL(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ID_DIA = 501, PROCEDENCIA_DIF = 3, PROCEDENCIA_FINAL = 3, "
                             "ID_CARCACA_PESAGEM = 900 WHERE ID_REGISTRO_ABATE = 1"));
    c.execSQL(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET NUMERO_BRINCO = 'SB-UE' WHERE ID_REGISTRO_ABATE = 4"));
    c.execSQL(QStringLiteral("UPDATE ARVEN_PEC.MOTIVO_DESCLASSIFICACAO SET DESCLASSIFICA_DIF = 1 WHERE SIGLA = 'DIF01'"));
    insertRow(c, QStringLiteral("ARVEN_PEC.GENERO"), {{"ID_GENERO", 1}, {"DESCRICAO", QStringLiteral("BOVINO")}});
    insertRow(c, QStringLiteral("ARVEN_PEC.GENERO"), {{"ID_GENERO", 2}, {"DESCRICAO", QStringLiteral("BUBALINO")}});
    insertRow(c, QStringLiteral("ARVEN_PEC.ESPECIE_GADO"), {{"ID_ESPECIE", 1}, {"DESCRICAO", QStringLiteral("BOVINO")}, {"ID_GENERO", 1}});
    insertRow(c, QStringLiteral("ARVEN_PEC.ESPECIE_GADO"), {{"ID_ESPECIE", 2}, {"DESCRICAO", QStringLiteral("BUBALINO")}, {"ID_GENERO", 2}});
    insertRow(c, QStringLiteral("ARVEN_PEC.GENERO_IDADE"), {{"ID_GENERO", 1}, {"ID_IDADE", 1}});
    const struct { int id; const char* d; int ativo, cond; const char* motivo; } types[] = {
        {1, "CONDENADO DIF", 1, 1, "DIF01"}, {2, "INATIVA", 0, 0, nullptr}, {3, "NORMAL", 1, 0, nullptr}};
    for (const auto& t : types)
        insertRow(c, QStringLiteral("ARVEN_PEC.TIPIFICACAO_GADO"),
                  {{"ID_TIPIFICACAO_GADO", t.id}, {"DESCRICAO", QString::fromLatin1(t.d)}, {"ATIVO", t.ativo}, {"CONDENACAO", t.cond},
                   {"MOTIVO_DESCLASSIFICACAO", t.motivo ? QVariant(QString::fromLatin1(t.motivo)) : QVariant()}});
    insertRow(c, QStringLiteral("ARVEN_PEC.CARCACA_PESAGEM"), {{"ID_CARCACA_PESAGEM", 900}, {"ID_REGISTRO_ABATE", 1}, {"ID_TIPIFICACAO_GADO", 3}});
    insertRow(c, QStringLiteral("ARVEN_PEC.RECEBIMENTO_GADO"), {{"ID_RECEBIMENTO_GADO", 1}, {"ID_ORDEM_COMPRA_GADO", 200}, {"CODIGO_EMPRESA", 1}});
    insertRow(c, QStringLiteral("ARVEN_PEC.ITEM_RECEBIMENTO_GADO"), {{"ID_ITEM_RECEBIMENTO_GADO", 1}, {"ID_RECEBIMENTO_GADO", 1}, {"QUANTIDADE", 15}});
    insertRow(c, QStringLiteral("ARVEN_PEC.LOTE_ABATE_CURRAL"), {{"ID_LOTE_ABATE_CURRAL", 1}, {"ID_LOTE_ABATE", 20}, {"ID_ITEM_RECEBIMENTO_GADO", 1}});
    insertRow(c, QStringLiteral("ARVEN_PEC.GTA"), {{"ID_GTA", 1}, {"ID_RECEBIMENTO_GADO", 1}, {"CODIGO_EMPRESA", 1}, {"NUMERO_GTA", QStringLiteral("G-1")},
                                                   {"FAIXA1_M", 10}, {"FAIXA1_F", 5}});
    insertRow(c, QStringLiteral("ARVEN_PEC.DIA"), {{"ID_DIA", 501}, {"ID_GTA", 1}, {"NUMERO_DIA", QStringLiteral("105500000000001")},
                                                   {"SEXO", QStringLiteral("M")}, {"DESCLASSIFICADO", 1}, {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("CUR01")}});
    insertRow(c, QStringLiteral("ARVEN_PEC.DIA"), {{"ID_DIA", 502}, {"ID_GTA", 1}, {"NUMERO_DIA", QStringLiteral("987654321000777")},
                                                   {"SEXO", QStringLiteral("F")}, {"IDADE_MESES", 30}});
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
    insertRow(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP"), {{"ID_LAYOUT_EXP", 1}, {"DESCRICAO", QStringLiteral("ZPL")},
                                                          {"SQL", QStringLiteral("SELECT CRACHA FROM ARVEN_PEC.REGISTRO_ABATE WHERE DATA_ABATE = :DATA_ABATE")},
                                                          {"LAYOUT_ETIQUETA", QStringLiteral("^XA<<CRACHA>>^XZ")}, {"NOVO_LAYOUT", 1}, {"ATIVO", 1}});
    insertRow(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP"), {{"ID_LAYOUT_EXP", 2}, {"DESCRICAO", QStringLiteral("MATRICIAL")}, {"NOVO_LAYOUT", 0}, {"ATIVO", 1}});
    insertRow(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP_REGISTRO"), {{"ID_LAYOUT_EXP_REGISTRO", 1}, {"ID_LAYOUT_EXP", 2}, {"ORDEM", 1}});
    insertRow(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP_CAMPO"), {{"ID_LAYOUT_EXP_CAMPO", 1}, {"ID_LAYOUT_EXP_REGISTRO", 1}, {"ORDEM", 1},
                                                                {"NOME", QStringLiteral("LIT")}, {"TIPO", QStringLiteral("F")},
                                                                {"CONTEUDO", QStringLiteral("AB")}, {"TAMANHO", 4}});
    insertRow(c, QStringLiteral("ARVEN_PEC.PARAMETROS"), {{"CODIGO_EMPRESA", 1}, {"LAYOUT_ETIQUETA_CLASSIFICACAO", 1}, {"REBAIXAMENTO_PROCEDENCIA", 1},
                                                          {"UTILIZA_DESCLASSIFICACAO_BANDA", 1}, {"UTILIZA_APONTAMENTO_OCORRENCIA", 1}});
    insertRow(c, QStringLiteral("ARVEN_PCP.PARAMETRO_BALANCA"), {{"CODIGO_EMPRESA", 1}, {"ESTACAO", QStringLiteral("BALANCA01")}, {"RESOLUCAO_IMPRESSORA_ZEBRA", 2}});
    insertRow(c, QStringLiteral("ARVEN_PCP.PACOTE_GRF"), {{"ID_PACOTE_GRF", 1}, {"DESCRICAO", QStringLiteral("LOGOS")}});
    insertRow(c, QStringLiteral("ARVEN_PCP.ARQUIVOS_GRF"), {{"ID_ARQUIVOS_GRF", 10}, {"ID_PACOTE_GRF", 1}, {"NOME_ARQUIVO", QStringLiteral("LOGO.GRF")},
                                                            {"ARQUIVO", QStringLiteral("~DGLOGO,00004,001,FF00FF00")}});
    insertRow(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP_GRF"), {{"ID_LAYOUT_EXP", 1}, {"ID_PACOTE_GRF", 1}});
}

void PrintTo(const Form& f, std::ostream* os) { *os << f.name.toStdString(); }

class StatementForms : public SuiteDatabase, public ::testing::WithParamInterface<Form> {};

TEST_P(StatementForms, RunsAsSent)
{
    const Form& f = GetParam();
    SCOPED_TRACE(QStringLiteral("statement_forms.txt:%1 %2").arg(f.line).arg(f.name).toStdString());
    create(writeForms);
    auto c = open();
    // The session's working company and its key lists (session-private rows).
    c->execSQL(QStringLiteral("BEGIN ARVEN.PKG_ARVEN.SET_EMPRESA(1); END;"));
    c->execSQL(QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN (CHAVE, NUMERO) VALUES (10, 4)"));
    c->execSQL(QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1)"));
    c->execSQL(QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN (CHAVE, NUMERO) VALUES (99, 1)"));
    c->execSQL(QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN (CHAVE, CARACTER) VALUES (2, 'A')"));

    data::Params p;
    for (const auto& [name, v] : f.binds) p.add(name).setValue(v);
    auto compare = [](const std::vector<std::vector<QVariant>>& got, const Expectation& e) {
        if (!e.given) return;
        if (e.noRows) {
            EXPECT_TRUE(got.empty()) << "first row: " << (got.empty() ? "" : cellText(got[0][0]).toStdString());
            return;
        }
        ASSERT_FALSE(got.empty());
        ASSERT_GE(got[0].size(), size_t(e.cells.size()));
        for (qsizetype i = 0; i < e.cells.size(); ++i)
            EXPECT_EQ(cellText(got[0][i]).toStdString(), e.cells[i].toStdString()) << "column " << i + 1;
    };
    std::vector<std::vector<QVariant>> got;
    {
        data::StatementLease lease;
        try {
            lease = c->acquire(f.sql);
            lease->execute(p);
            std::vector<QVariant> r;
            while (lease->fetch(r)) got.push_back(r);
        } catch (const std::exception& e) {
            if (!f.error.isEmpty()) {
                EXPECT_THAT(e.what(), ::testing::HasSubstr(f.error.toStdString()));
                return;
            }
            FAIL() << e.what() << "\nsent as: " << (lease ? lease->translatedText().toStdString() : std::string("(not translated)"));
        }
        SCOPED_TRACE("sent as: " + lease->translatedText().toStdString());
        ASSERT_TRUE(f.error.isEmpty()) << "ran without the error " << f.error.toStdString();
        compare(got, f.own);
    }
    if (!f.check.query.isEmpty()) compare(rows(*c, f.check.query), f.check);
}

std::string formName(const ::testing::TestParamInfo<Form>& info)
{
    QString n = info.param.name;
    n.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    return QStringLiteral("%1_%2").arg(info.index).arg(n).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Window, StatementForms, ::testing::ValuesIn(loadForms()), formName);

TEST(StatementFormsFile, IsRead) { EXPECT_FALSE(loadForms().empty()); }

}  // namespace
}  // namespace arven::server::testing
