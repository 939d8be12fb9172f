/*
 * Seeds a demonstration slaughter plant in a new database and hands back the logins it created.
 * demoCredentials checks any chosen passwords and draws the rest; readDemoPasswords fills those
 * choices from a file. createDemoDatabase builds the database, and its callback runs
 * fillDemoPlant. fillDemoPlant writes catalogues, label layouts and operators, then two finished
 * days and today's part-slaughtered day of lots, animals, GTAs, DIAs, slaughter records, weighings
 * and anomalies, all drawn from one seeded Rng so that the same seed and day always give the same
 * plant. Afterwards every record with an anomaly is reclassified by the server's
 * REPROCESSA_ANOMALIAS inside one transaction.
 */
#include "platform/server/demo_plant.h"

#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/server/insert_row.h"
#include "platform/server/login_admin.h"
#include "platform/server/suite_extensions.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <sodium.h>

namespace arven::server {

namespace {

// A password nobody can derive from anything else: letters and digits drawn
// from the system's random source.
QString randomPassword(int length)
{
    // sodium_init returns a negative value only on failure, and calling it again after a first
    // success is harmless, so it runs on every call.
    if (sodium_init() < 0) throw Exception(QStringLiteral("The system's random source is not available"));
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString s;
    // randombytes_uniform(36) returns a uniform index in 0..35 without modulo bias, one per
    // character, covering the 26 letters and 10 digits of the alphabet.
    for (int i = 0; i < length; ++i) s += QLatin1Char(alphabet[randombytes_uniform(36)]);
    return s;
}

// splitmix64: a small generator whose output is the same on every platform.
class Rng {
public:
    // The seed is the whole state, so equal seeds replay the same sequence of draws.
    explicit Rng(quint64 seed) : state_(seed) {}
    quint64 next()
    {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Inclusive on both ends through the modulo: between(22, 44) takes next() % 23 and adds 22.
    int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<quint64>(hi - lo + 1)); }
    // True for percent values out of 100: chance(70) holds when the draw in 1..100 is at most 70,
    // so 0 never holds and 100 always does.
    bool chance(int percent) { return between(1, 100) <= percent; }
    // The vector must not be empty, or the modulo divides by zero; repeated entries weight the
    // pick.
    template <class T> const T& pick(const std::vector<T>& v) { return v[next() % v.size()]; }
    QString code(int length)
    {
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        QString s;
        // Uses the seeded generator, not the system source, so generated codes are reproducible.
        for (int i = 0; i < length; ++i) s += QLatin1Char(alphabet[next() % 36]);
        return s;
    }

private:
    quint64 state_;
};

// Builds a local date-time on the given day; without hour and minute it is midnight.
QDateTime at(const QDate& d, int h = 0, int m = 0) { return QDateTime(d, QTime(h, m)); }

// Inserts rows through one prepared statement per table.
class Writer {
public:
    explicit Writer(data::Connection& c) : c_(c) {}
    // Each row is a table name plus named column values, handed to insertRow over the one
    // connection.
    void row(const QString& table, data::NamedValues values) { insertRow(c_, table, values); }
    double nextval(const QString& sequence)
    {
        // Reads one value from an Oracle-style sequence through DUAL and throws EDatabaseError
        // when the statement returns no row or an empty row.
        auto lease = c_.acquire(QStringLiteral("SELECT %1.NEXTVAL FROM DUAL").arg(sequence));
        lease->execute({});
        std::vector<QVariant> r;
        if (!lease->fetch(r) || r.empty()) throw EDatabaseError(QStringLiteral("Sequence %1 gave no value").arg(sequence));
        return data::valueToFloat(r[0]);
    }
    void exec(const QString& sql, data::NamedValues values) { c_.execSQL(sql, data::paramsOf(values)); }

private:
    data::Connection& c_;
};

struct Reason {
    const char* sigla;
    const char* descricao;
    // A QVariant so that a reason can carry a null ATIVO (FIN03) as well as 1 or 0.
    QVariant ativo;
    const char* visibilidade;
    const char* point;  // the point where it is recorded ("" for the DIA reasons, "*" visible everywhere)
};

const std::vector<Reason>& reasons()
{
    // The order matters: fillDemoPlant draws anomalies by index 4 to 16, CUR01 through CAM01, so
    // the four DIA reasons, ANT01, GER01 and CUR03 never get recorded on a generated animal.
    static const std::vector<Reason> r = {
        {"B#D.I.A.", "BRINCO DIVERGENTE DO D.I.A.", 1, "A", "CAL"},
        {"S#D.I.A.", "SEXO DIVERGENTE DO D.I.A.", 1, "A", "CAL"},
        {"I#D.I.A.", "IDADE DIVERGENTE DO D.I.A.", 1, "A", "CAL"},
        {"R#D.I.A.", "RAÇA DIVERGENTE DO D.I.A.", 1, "A", "CAL"},
        {"CUR01", "ANIMAL CONTUNDIDO NO CURRAL", 1, "P", "CUR"},
        {"CUR02", "ANIMAL SEM IDENTIFICAÇÃO", 1, "A", "CUR"},
        {"CAL01", "SANGRIA DEFICIENTE", 1, "B", "CAL"},
        {"CRO01", "DENTIÇÃO INCOMPATÍVEL COM A IDADE", 1, "B", "CRO"},
        {"DIF01", "CONTUSÃO", 1, "B", "DIF"},
        {"DIF02", "ABSCESSO", 1, "B", "DIF"},
        {"TUB", "TUBERCULOSE", 1, "B", "DIF"},
        {"CIS", "CISTICERCOSE", 1, "B", "DIF"},
        {"FIN01", "GORDURA INSUFICIENTE", 1, "B", "FIN"},
        {"FIN02", "CONFORMAÇÃO INADEQUADA", 1, "B", "FIN"},
        {"FIN03", "HEMATOMA", QVariant(), "B", "FIN"},
        {"PH", "PH ACIMA DO LIMITE", 1, "B", "PH"},
        {"CAM01", "TEMPERATURA DE CÂMARA FORA DO PADRÃO", 1, "B", "CAM"},
        {"ANT01", "MOTIVO ANTIGO (DESATIVADO)", 0, "B", "FIN"},
        // Visible at every point ("*"), so that the visibility letter alone
        // decides: 'B' is refused at the pen, 'P' away from it. CUR03 has no
        // rule at any destination.
        {"GER01", "LESÃO GENERALIZADA", 1, "B", "*"},
        {"CUR03", "ANIMAL CAÍDO NO EMBARQUE", 1, "P", "*"},
    };
    return r;
}

// Destinations: id, code, description, chronology, max age, max pH, inferior, active.
struct Destination {
    int id;
    const char* sigla;
    const char* descricao;
    int cronologia;
    // Null age or pH means the destination has no such limit, and a null inferior means it cannot
    // fall further when a limit is exceeded.
    QVariant idadeMax, phMax, inferior;
    int ativo;
};

const std::vector<Destination>& destinations()
{
    // Europe and China fall to 3 when a limit is exceeded, 3 falls to 4, and 4 to 6 have no
    // limits. Example: a Europe half with pH 5.85 exceeds 5.8 and falls to 3 at PH; its limit of
    // 6.2 is not exceeded, so it stays there. An animal of age class 3 (MESES_FIM 36) exceeds the
    // 30-month limit at CRO and also falls to 3.
    static const std::vector<Destination> d = {
        {1, "UE", "UNIÃO EUROPEIA", 1, 30, 5.8, 3, 1},
        {2, "CHN", "CHINA", 1, 30, 6.0, 3, 1},
        {3, "LST", "LISTA GERAL EXPORTAÇÃO", 0, QVariant(), 6.2, 4, 1},
        {4, "MI", "MERCADO INTERNO", 0, QVariant(), QVariant(), QVariant(), 1},
        {5, "CONS", "CONSERVA", 0, QVariant(), QVariant(), QVariant(), 1},
        {6, "GRX", "GRAXARIA", 0, QVariant(), QVariant(), QVariant(), 1},
        {7, "RUS", "RÚSSIA", 1, 30, 6.0, 3, 0},
    };
    return d;
}

// Reason rules: destination, reason, disqualifies, result, downgrade.
struct ReasonRule {
    int destino;
    const char* motivo;
    int desclassifica;
    const char* resultado;
    QVariant rebaixamento;
};

std::vector<ReasonRule> reasonRules()
{
    // Built fresh on every call; fillDemoPlant scans it once for each anomaly it writes.
    std::vector<ReasonRule> rules;
    for (int dest : {1, 2}) {
        // Each of these ten reasons sends a Europe or China half to destination 3 with result NE.
        for (const char* m : {"B#D.I.A.", "S#D.I.A.", "I#D.I.A.", "R#D.I.A.", "CAL01", "CRO01", "DIF01", "FIN01", "PH", "CAM01"})
            rules.push_back({dest, m, 1, "NE", 3});
        rules.push_back({dest, "CUR01", 1, "NE", 4});
        rules.push_back({dest, "CUR02", 1, "NE", 4});
        rules.push_back({dest, "DIF02", 1, "NE", 4});
        // Stored with DESCLASSIFICA 0, so the classifier's downgrade lookup returns null for it
        // and FIN02 leaves a Europe or China carcass where it was.
        rules.push_back({dest, "FIN02", 0, "EX", QVariant()});
        rules.push_back({dest, "TUB", 1, "NE", 6});
        rules.push_back({dest, "CIS", 1, "NE", 5});
        rules.push_back({dest, "GER01", 1, "NE", 4});
    }
    // Destinations 3 and 4 get TUB and CIS too; 5, 6 and 7 have no rules at all, so no reason
    // moves a carcass away from them.
    for (int dest : {3, 4}) {
        rules.push_back({dest, "TUB", 1, "NE", 6});
        rules.push_back({dest, "CIS", 1, "NE", 5});
    }
    rules.push_back({3, "DIF02", 1, "NE", 4});
    rules.push_back({3, "PH", 1, "NE", 4});
    return rules;
}

const char* const kFarmers[] = {
    "JOÃO BATISTA DE OLIVEIRA", "MARIA APARECIDA FERREIRA", "AGROPECUÁRIA SANTA FÉ LTDA", "JOSÉ CARLOS PEREIRA",
    "FAZENDAS REUNIDAS BOA VISTA S/A", "ANTÔNIO MARCOS RIBEIRO", "AGROPECUÁRIA TRÊS BARRAS LTDA", "LUIZ HENRIQUE CARVALHO",
    "PECUÁRIA VALE DO ARAGUAIA LTDA", "FRANCISCO DAS CHAGAS SOUZA", "ANA PAULA MENDONÇA", "CARLOS EDUARDO ALMEIDA"};
const char* const kFarms[] = {"FAZENDA SANTA FÉ", "FAZENDA BOA VISTA", "FAZENDA TRÊS BARRAS", "FAZENDA SÃO JOÃO",
                              "FAZENDA ESPERANÇA", "FAZENDA PRIMAVERA", "FAZENDA SANTA LUZIA", "FAZENDA PIRATININGA",
                              "FAZENDA RIO VERDE", "FAZENDA BELA VISTA", "FAZENDA NOVA ALIANÇA", "FAZENDA SERRA AZUL"};
const char* const kTowns[][2] = {{"CAMPO GRANDE", "MS"}, {"AQUIDAUANA", "MS"}, {"RIBAS DO RIO PARDO", "MS"},
                                 {"CÁCERES", "MT"}, {"JUARA", "MT"}, {"RIO VERDE", "GO"}, {"ARAGUAÍNA", "TO"},
                                 {"PARAGOMINAS", "PA"}, {"NOVA ANDRADINA", "MS"}, {"BARRA DO GARÇAS", "MT"}};

void writeCatalogues(Writer& w)
{
    // A single configuration row with id 1.
    w.row(QStringLiteral("ARVEN.CONFIG_ARVEN"), {{"ID_CONFIG_ARVEN", 1}, {"VERSAO_RASTREABILIDADE", 2}, {"TIPO_SEQUENCIA_ABATE", QStringLiteral("E")}});
    const struct { int code; const char* name; const char* cnpj; const char* town; const char* uf; } companies[] = {
        {1, "FRIGORÍFICO ARVEN LTDA - MATRIZ", "12345678000190", "CAMPO GRANDE", "MS"},
        {2, "FRIGORÍFICO ARVEN LTDA - FILIAL ARAGUAÍNA", "12345678000270", "ARAGUAÍNA", "TO"},
        {3, "ARVEN COUROS E DERIVADOS LTDA", "98765432000110", "CAMPO GRANDE", "MS"}};
    for (const auto& c : companies)
        w.row(QStringLiteral("ARVEN_FIS.EMPRESA"), {{"CODIGO_EMPRESA", c.code}, {"RAZAO_SOCIAL", QString::fromUtf8(c.name)},
                                                   {"CNPJ", QString::fromLatin1(c.cnpj)}, {"MUNICIPIO", QString::fromUtf8(c.town)}, {"UF", QString::fromLatin1(c.uf)}});
    w.row(QStringLiteral("ARVEN_PEC.GENERO"), {{"ID_GENERO", 1}, {"DESCRICAO", QStringLiteral("BOVINO")}});
    w.row(QStringLiteral("ARVEN_PEC.GENERO"), {{"ID_GENERO", 2}, {"DESCRICAO", QStringLiteral("BUBALINO")}});
    w.row(QStringLiteral("ARVEN_PEC.GENERO"), {{"ID_GENERO", 3}, {"DESCRICAO", QStringLiteral("OVINO")}});
    w.row(QStringLiteral("ARVEN_PEC.ESPECIE_GADO"), {{"ID_ESPECIE", 1}, {"DESCRICAO", QStringLiteral("BOVINO")}, {"ID_GENERO", 1}});
    w.row(QStringLiteral("ARVEN_PEC.ESPECIE_GADO"), {{"ID_ESPECIE", 2}, {"DESCRICAO", QStringLiteral("BUBALINO")}, {"ID_GENERO", 2}});
    w.row(QStringLiteral("ARVEN_PEC.ESPECIE_GADO"), {{"ID_ESPECIE", 3}, {"DESCRICAO", QStringLiteral("OVINO")}, {"ID_GENERO", 3}});
    // Cattle classes 1 to 4 do not overlap, but the buffalo classes overlap them. verifyChronology
    // takes MAX(ID_IDADE) over matching ranges, so 20 months matches ids 2 and 5 and gets 5.
    const struct { int id; const char* d; int code, from, to; } ages[] = {
        {1, "0 A 12 MESES", 1, 0, 12}, {2, "13 A 24 MESES", 2, 13, 24}, {3, "25 A 36 MESES", 3, 25, 36},
        {4, "ACIMA DE 36 MESES", 4, 37, 240}, {5, "BUBALINO ATÉ 24 MESES", 5, 0, 24}, {6, "BUBALINO ACIMA DE 24 MESES", 6, 25, 240}};
    for (const auto& a : ages)
        w.row(QStringLiteral("ARVEN_PEC.IDADE"), {{"ID_IDADE", a.id}, {"DESCRICAO", QString::fromUtf8(a.d)}, {"CODIGO_IDADE", a.code},
                                                 {"MESES_INICIO", a.from}, {"MESES_FIM", a.to}});
    // Cattle ages 1-4, buffalo 5-6; sheep have no list, so any age is allowed.
    for (int a = 1; a <= 4; ++a) w.row(QStringLiteral("ARVEN_PEC.GENERO_IDADE"), {{"ID_GENERO", 1}, {"ID_IDADE", a}});
    for (int a = 5; a <= 6; ++a) w.row(QStringLiteral("ARVEN_PEC.GENERO_IDADE"), {{"ID_GENERO", 2}, {"ID_IDADE", a}});
    const char* const breeds[] = {"NELORE", "ANGUS", "BRANGUS", "CRUZAMENTO INDUSTRIAL", "GUZERÁ", "TABAPUÃ", "SENEPOL", "MURRAH"};
    for (int i = 0; i < 8; ++i) w.row(QStringLiteral("ARVEN_PEC.RACA"), {{"ID_RACA", i + 1}, {"DESCRICAO", QString::fromUtf8(breeds[i])}});
    // Written straight from destinations(), so the classifier reads the same limits and inferiors
    // the comments above describe.
    for (const auto& d : destinations())
        w.row(QStringLiteral("ARVEN_PEC.DESTINO_ABATE"), {{"ID_DESTINO_ABATE", d.id}, {"SIGLA", QString::fromLatin1(d.sigla)},
            {"DESCRICAO", QString::fromUtf8(d.descricao)}, {"UTILIZA_CRONOLOGIA", d.cronologia}, {"IDADE_MAXIMA_MESES", d.idadeMax},
            {"PH_MAXIMO", d.phMax}, {"ID_DESTINO_INFERIOR", d.inferior}, {"ATIVO", d.ativo}});
    for (const Reason& r : reasons()) {
        const QString p = QString::fromLatin1(r.point);
        // The DIA reasons are the ones with '#' in their code, and they are recorded at the chute.
        const bool dia = QString::fromLatin1(r.sigla).contains(QLatin1Char('#'));
        // A visibility flag is 1 at the reason's own point, at every point for "*", and at CAL for
        // a DIA reason; otherwise 0. Example: CAL01 is visible only at CAL, and B#D.I.A. only at
        // CAL.
        auto flag = [&](const char* point) {
            return QVariant(p == QLatin1String(point) || p == QLatin1String("*") || (dia && QLatin1String(point) == QLatin1String("CAL")) ? 1 : 0);
        };
        w.row(QStringLiteral("ARVEN_PEC.MOTIVO_DESCLASSIFICACAO"), {{"SIGLA", QString::fromLatin1(r.sigla)},
            {"DESCRICAO", QString::fromUtf8(r.descricao)}, {"ATIVO", r.ativo}, {"VISIBILIDADE", QString::fromLatin1(r.visibilidade)},
            {"VISIB_CURRAL", flag("CUR")}, {"VISIB_CALHA", flag("CAL")}, {"VISIB_CRONOLOGIA", flag("CRO")}, {"VISIB_DIF", flag("DIF")},
            {"VISIB_CLASSFINAL", QString::fromLatin1(r.sigla) == QLatin1String("TUB") || QString::fromLatin1(r.sigla) == QLatin1String("CIS") ? QVariant(1) : flag("FIN")},
            {"VISIB_PH", flag("PH")}, {"VISIB_CAMARA", QString::fromLatin1(r.sigla) == QLatin1String("PH") ? QVariant(1) : flag("CAM")}});
    }
    // Each rule row carries its result, which fillDemoPlant copies into an anomaly when the rule
    // disqualifies at the lot's destination.
    for (const ReasonRule& r : reasonRules())
        w.row(QStringLiteral("ARVEN_PEC.DESTINO_ABATE_MOTIVO"), {{"ID_DESTINO_ABATE", r.destino}, {"MOTIVO_DESCLASSIFICACAO", QString::fromLatin1(r.motivo)},
            {"DESCLASSIFICA", r.desclassifica}, {"RESULTADO_CLASSIFICACAO", QString::fromLatin1(r.resultado)}, {"ID_DESTINO_REBAIXAMENTO", r.rebaixamento}});
    // Europe names all three codes, China only two, the others none.
    const struct { int dest; const char* sigla; const char* text; } codes[] = {
        {1, "NR", "NR-UE"}, {1, "SB", "SB-UE"}, {1, "SB-EX", "SBEX-UE"}, {2, "NR", "NR-CHN"}, {2, "SB", "SB-CHN"}};
    for (const auto& c : codes)
        w.row(QStringLiteral("ARVEN_PEC.DESTINO_SIGLA_RASTREABILIDADE"), {{"ID_DESTINO_ABATE", c.dest}, {"SIGLA", QString::fromLatin1(c.sigla)},
                                                                          {"IDENTIFICACAO", QString::fromLatin1(c.text)}});
    // Types 6, 7 and 9 are condemnations, each tied to a reason code; the others leave
    // MOTIVO_DESCLASSIFICACAO null.
    const struct { int id; const char* d; const char* s; int ativo, cond; const char* motivo; double desconto; } types[] = {
        {1, "NOVILHO PRECOCE", "NP", 1, 0, nullptr, 0}, {2, "BOI INTEIRO", "BI", 1, 0, nullptr, 0}, {3, "BOI CASTRADO", "BC", 1, 0, nullptr, 0},
        {4, "VACA", "VC", 1, 0, nullptr, 3.5}, {5, "NOVILHA", "NV", 1, 0, nullptr, 1.5}, {6, "CONDENADO TUBERCULOSE", "CT", 1, 1, "TUB", 100},
        {7, "CONDENADO CISTICERCOSE", "CC", 1, 1, "CIS", 60}, {8, "TOURO (DESATIVADO)", "TR", 0, 0, nullptr, 5},
        // Condemns for a reason Europe and China do not disqualify by.
        {9, "CONDENADO CONFORMAÇÃO", "CF", 1, 1, "FIN02", 20}};
    for (const auto& t : types)
        w.row(QStringLiteral("ARVEN_PEC.TIPIFICACAO_GADO"), {{"ID_TIPIFICACAO_GADO", t.id}, {"DESCRICAO", QString::fromUtf8(t.d)},
            {"SIGLA", QString::fromLatin1(t.s)}, {"ATIVO", t.ativo}, {"CONDENACAO", t.cond},
            {"MOTIVO_DESCLASSIFICACAO", t.motivo ? QVariant(QString::fromLatin1(t.motivo)) : QVariant()}, {"DESCONTO", t.desconto}});
    const struct { int id; const char* c; const char* d; } occurrences[] = {
        {1, "HEM", "HEMATOMA"}, {2, "CON", "CONTUSÃO"}, {3, "FRA", "FRATURA"}, {4, "ABS", "ABSCESSO VACINAL"},
        {5, "GOR", "GORDURA AMARELA"}, {6, "ESC", "ESCURECIMENTO DA CARNE"}};
    for (const auto& o : occurrences)
        w.row(QStringLiteral("ARVEN_PEC.OCORRENCIA_QUALIDADE"), {{"ID_OCORRENCIA_QUALIDADE", o.id}, {"CODIGO", QString::fromLatin1(o.c)},
                                                                 {"DESCRICAO", QString::fromUtf8(o.d)}});
    // Company 1 uses every feature with the text layout; company 2 the
    // field-based layout without bands, downgrade or occurrences; company 3
    // has no slaughter parameters.
    w.row(QStringLiteral("ARVEN_PEC.PARAMETROS"), {{"CODIGO_EMPRESA", 1}, {"LAYOUT_ETIQUETA_CLASSIFICACAO", 1}, {"QUANTIDADE_ETIQUETAS", 1},
        {"UTILIZA_CLASSIFICACAO_CANALETA", 0}, {"UTILIZA_APONTAMENTO_OCORRENCIA", 1}, {"REBAIXAMENTO_PROCEDENCIA", 1}, {"UTILIZA_DESCLASSIFICACAO_BANDA", 1}});
    w.row(QStringLiteral("ARVEN_PEC.PARAMETROS"), {{"CODIGO_EMPRESA", 2}, {"LAYOUT_ETIQUETA_CLASSIFICACAO", 2}, {"QUANTIDADE_ETIQUETAS", 2},
        {"UTILIZA_CLASSIFICACAO_CANALETA", 1}, {"UTILIZA_APONTAMENTO_OCORRENCIA", 0}, {"REBAIXAMENTO_PROCEDENCIA", 0}, {"UTILIZA_DESCLASSIFICACAO_BANDA", 0}});
    w.row(QStringLiteral("ARVEN_PEC.PARAMETRO_ORDEM_COMPRA_GADO"), {{"CODIGO_EMPRESA", 1}, {"ACERTO_POR_IDADE_ANIMAL", 1}});
    w.row(QStringLiteral("ARVEN_PEC.PARAMETRO_ORDEM_COMPRA_GADO"), {{"CODIGO_EMPRESA", 2}, {"ACERTO_POR_IDADE_ANIMAL", 0}});
}

void writeLabels(Writer& w, Rng& rng)
{
    // The inline six-row table is cross joined with the one matching record, so each badge yields
    // three pieces per band. DECODE takes PROCEDENCIA_FINAL for band A and PROCEDENCIA_FINAL_B for
    // B, and the rows come ordered by band, then piece order.
    const QString labelSql = QStringLiteral(
        "SELECT R.SEQUENCIA_ABATE SEQUENCIA, R.NUMERO_BRINCO BRINCO, R.CRACHA, TO_CHAR(R.DATA_ABATE, 'DD/MM/YYYY') DATA, "
        "D.DESCRICAO DESTINO, E.RAZAO_SOCIAL EMPRESA, P.BANDA, P.ORIGEM, P.PECA, "
        // The product name for export labels, in UTF-16 little-endian hex digits:
        // "CARCAÇA BOVINA" and the Chinese for beef.
        "'43004100520043004100C7004100200042004F00560049004E00410020005B728980' PRODUTO "
        "FROM ARVEN_PEC.REGISTRO_ABATE R, ARVEN_PEC.DESTINO_ABATE D, ARVEN_FIS.EMPRESA E, "
        "(SELECT 'A' BANDA, 1 ORIGEM, 'TRASEIRO' PECA FROM DUAL UNION ALL SELECT 'A', 2, 'PONTA DE AGULHA' FROM DUAL "
        "UNION ALL SELECT 'A', 3, 'DIANTEIRO' FROM DUAL UNION ALL SELECT 'B', 1, 'TRASEIRO' FROM DUAL "
        "UNION ALL SELECT 'B', 2, 'PONTA DE AGULHA' FROM DUAL UNION ALL SELECT 'B', 3, 'DIANTEIRO' FROM DUAL) P "
        "WHERE R.DATA_ABATE = :DATA_ABATE AND R.CODIGO_EMPRESA = :EMPRESA AND R.CRACHA = :CRACHA "
        "AND E.CODIGO_EMPRESA = R.CODIGO_EMPRESA "
        "AND D.ID_DESTINO_ABATE = DECODE(P.BANDA, 'A', R.PROCEDENCIA_FINAL, R.PROCEDENCIA_FINAL_B) "
        "ORDER BY P.BANDA, P.ORIGEM");
    // Words between << and >> are placeholders filled from the label query's columns, such as
    // <<CRACHA>> for the barcode; the graphic names recalled here are the files written further
    // down.
    const QString zpl203 = QStringLiteral(
        "^XA^CI28\n^FO30,20^XGR:LOGOARV.GRF,1,1^FS\n^FO200,30^A0N,28,28^FD<<EMPRESA>>^FS\n"
        "^FO30,110^A0N,50,50^FDSEQ <<SEQUENCIA>>  BANDA <<BANDA>>^FS\n^FO30,170^A0N,36,36^FD<<PECA>>^FS\n"
        "^FO30,215^A0N,30,30^FDDESTINO: <<DESTINO>>^FS\n^FO30,255^A0N,26,26^FDBRINCO: <<BRINCO>>  ABATE: <<DATA>>^FS\n"
        "^FO30,300^BCN,70,Y,N,N^FD<<CRACHA>>^FS\n^FO600,110^XGR:SIFUE.GRF,1,1^FS\n"
        "^FO30,390^A@N,26,26^FD<<UNICODE PRODUTO>>^FS\n^XZ\n");
    // QString::replace edits in place and returns the string, so the chain rewrites the copy: the
    // 300 dpi layout enlarges two font sizes, the 600 dpi one four.
    QString zpl300 = zpl203;
    zpl300.replace(QStringLiteral("^A0N,50,50"), QStringLiteral("^A0N,74,74")).replace(QStringLiteral("^A0N,36,36"), QStringLiteral("^A0N,54,54"));
    QString zpl600 = zpl203;
    zpl600.replace(QStringLiteral("^A0N,50,50"), QStringLiteral("^A0N,148,148")).replace(QStringLiteral("^A0N,36,36"), QStringLiteral("^A0N,106,106"))
        .replace(QStringLiteral("^A0N,30,30"), QStringLiteral("^A0N,89,89")).replace(QStringLiteral("^A0N,28,28"), QStringLiteral("^A0N,83,83"));
    // Layout 1 is the new-style layout and carries all three resolutions.
    w.row(QStringLiteral("ARVEN_VEN.LAYOUT_EXP"), {{"ID_LAYOUT_EXP", 1}, {"DESCRICAO", QStringLiteral("CLASSIFICAÇÃO CARCAÇA ZPL")},
        {"SQL", labelSql}, {"LAYOUT_ETIQUETA", zpl203}, {"LAYOUT_ETIQUETA_300DPI", zpl300}, {"LAYOUT_ETIQUETA_600DPI", zpl600},
        {"NOVO_LAYOUT", 1}, {"ATIVO", 1}});
    const QString fieldSql = QStringLiteral(
        "SELECT R.SEQUENCIA_ABATE SEQUENCIA, R.NUMERO_BRINCO BRINCO, R.DATA_ABATE, D.DESCRICAO DESTINO, "
        "NVL(C.PESO_A, 0) + NVL(C.PESO_B, 0) PESO "
        "FROM ARVEN_PEC.REGISTRO_ABATE R JOIN ARVEN_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = R.PROCEDENCIA_FINAL "
        "LEFT JOIN ARVEN_PEC.CARCACA_PESAGEM C ON C.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE "
        "WHERE R.DATA_ABATE = :DATA_ABATE AND R.CODIGO_EMPRESA = :EMPRESA AND R.CRACHA = :CRACHA");
    // Layout 2 has no template text; its output is built from the records and fields below, fed by
    // fieldSql, which adds the two half weights and counts a missing weight as 0.
    w.row(QStringLiteral("ARVEN_VEN.LAYOUT_EXP"), {{"ID_LAYOUT_EXP", 2}, {"DESCRICAO", QStringLiteral("CLASSIFICAÇÃO CARCAÇA MATRICIAL")},
        {"SQL", fieldSql}, {"NOVO_LAYOUT", 0}, {"ATIVO", 1}});
    // Layout 3 is inactive and carries only the 203 dpi text.
    w.row(QStringLiteral("ARVEN_VEN.LAYOUT_EXP"), {{"ID_LAYOUT_EXP", 3}, {"DESCRICAO", QStringLiteral("ETIQUETA ANTIGA (INATIVA)")},
        {"SQL", labelSql}, {"LAYOUT_ETIQUETA", zpl203}, {"NOVO_LAYOUT", 1}, {"ATIVO", 0}});
    const struct { int reg, ordem; const char* d; } records[] = {{1, 1, "CABEÇALHO"}, {2, 2, "IDENTIFICAÇÃO"}, {3, 3, "DESTINO"}};
    for (const auto& r : records)
        w.row(QStringLiteral("ARVEN_VEN.LAYOUT_EXP_REGISTRO"), {{"ID_LAYOUT_EXP_REGISTRO", r.reg}, {"ID_LAYOUT_EXP", 2}, {"ORDEM", r.ordem},
                                                                {"DESCRICAO", QString::fromUtf8(r.d)}});
    // Type F prints CONTEUDO as fixed text, type V the fieldSql column it names, within TAMANHO
    // characters and with an optional FORMATO mask.
    const struct { int id, reg, ordem; const char* nome; const char* tipo; const char* conteudo; const char* formato; int tamanho; } fields[] = {
        {1, 1, 1, "ROTULO_SEQ", "F", "SEQ.", nullptr, 5}, {2, 1, 2, "SEQUENCIA", "V", "SEQUENCIA", "00000", 6},
        {3, 1, 3, "ROTULO_PESO", "F", " PESO", nullptr, 6}, {4, 1, 4, "PESO", "V", "PESO", "990D00", 8},
        {5, 2, 1, "BRINCO", "V", "BRINCO", nullptr, 20}, {6, 3, 1, "ROTULO_DEST", "F", "DESTINO ", nullptr, 8},
        {7, 3, 2, "DESTINO", "V", "DESTINO", nullptr, 30}};
    for (const auto& f : fields)
        w.row(QStringLiteral("ARVEN_VEN.LAYOUT_EXP_CAMPO"), {{"ID_LAYOUT_EXP_CAMPO", f.id}, {"ID_LAYOUT_EXP_REGISTRO", f.reg}, {"ORDEM", f.ordem},
            {"NOME", QString::fromLatin1(f.nome)}, {"TIPO", QString::fromLatin1(f.tipo)}, {"CONTEUDO", QString::fromLatin1(f.conteudo)},
            {"FORMATO", f.formato ? QVariant(QString::fromLatin1(f.formato)) : QVariant()}, {"TAMANHO", f.tamanho}});
    // Graphics: package 3 has no files.
    const char* const packages[] = {"LOGOTIPOS DA EMPRESA", "SELOS SIF E EXPORTAÇÃO", "SÍMBOLOS DE MANUSEIO"};
    for (int i = 0; i < 3; ++i) w.row(QStringLiteral("ARVEN_PCP.PACOTE_GRF"), {{"ID_PACOTE_GRF", i + 1}, {"DESCRICAO", QString::fromUtf8(packages[i])}});
    const struct { int id, pkg; const char* name; } files[] = {{1, 1, "LOGOARV.GRF"}, {2, 2, "SIFUE.GRF"}, {3, 2, "SIFCHN.GRF"}};
    for (const auto& f : files) {
        QString hex;
        // 160 random bytes become 320 upper-case hex digits, matching the 00160 byte count in the
        // graphic header, which at 010 bytes per row gives 16 rows.
        for (int i = 0; i < 160; ++i) hex += QStringLiteral("%1").arg(rng.between(0, 255), 2, 16, QLatin1Char('0')).toUpper();
        w.row(QStringLiteral("ARVEN_PCP.ARQUIVOS_GRF"), {{"ID_ARQUIVOS_GRF", f.id}, {"ID_PACOTE_GRF", f.pkg}, {"NOME_ARQUIVO", QString::fromLatin1(f.name)},
            {"ARQUIVO", QStringLiteral("~DGR:%1,00160,010,%2").arg(QString::fromLatin1(f.name), hex)}});
    }
    // Layout 1 gets the logo and seal packages its template recalls; package 3 is linked to no
    // layout.
    w.row(QStringLiteral("ARVEN_VEN.LAYOUT_EXP_GRF"), {{"ID_LAYOUT_EXP", 1}, {"ID_PACOTE_GRF", 1}});
    w.row(QStringLiteral("ARVEN_VEN.LAYOUT_EXP_GRF"), {{"ID_LAYOUT_EXP", 1}, {"ID_PACOTE_GRF", 2}});
    const struct { int company; const char* station; int res; } stations[] = {
        {1, "BALANCA01", 1}, {1, "BALANCA02", 2}, {1, "ETIQ-CAMARA", 3}, {2, "BALANCA01", 1}};
    for (const auto& s : stations)
        w.row(QStringLiteral("ARVEN_PCP.PARAMETRO_BALANCA"), {{"CODIGO_EMPRESA", s.company}, {"ESTACAO", QString::fromLatin1(s.station)},
                                                               {"RESOLUCAO_IMPRESSORA_ZEBRA", s.res}});
}

void writeOperators(Writer& w)
{
    // Employee 4 has no USERNAME, so no login maps to them; ESTAGIARIO, a login, has no employee
    // row, and CONSULTA has all three permissions off.
    const struct { int id; const char* nome; const char* user; int company, vis, imp, reorg; } staff[] = {
        {1, "MARCOS ANTÔNIO SILVA (SUPERVISOR DE ABATE)", "SUPERVISOR", 1, 1, 1, 1},
        {2, "JULIANA COSTA SANTOS (OPERADORA SIF)", "OPERADOR", 1, 1, 1, 0},
        {3, "RAFAEL LIMA NOGUEIRA (CONTROLE DE QUALIDADE)", "CONSULTA", 1, 0, 0, 0},
        {4, "SEBASTIÃO ROCHA (ENCARREGADO ARAGUAÍNA)", nullptr, 2, 1, 1, 1}};
    for (const auto& s : staff)
        w.row(QStringLiteral("ARVEN_RH.FUNCIONARIO"), {{"ID_FUNCIONARIO", s.id}, {"NOME", QString::fromUtf8(s.nome)},
            {"USERNAME", s.user ? QVariant(QString::fromLatin1(s.user)) : QVariant()}, {"CODIGO_EMPRESA", s.company},
            {"VISUALIZA_RASTREABILIDADE", s.vis}, {"PERMITE_IMP_ETQ_MAN_BRINCO", s.imp}, {"PERMITE_REORGANIZAR_SEQ_ABATE", s.reorg}});
}

// id doubles as the lot number; sequence is the lot's position in creation order, not on the line;
// closed decides whether encerramento date and user are filled.
struct Lot {
    double id;
    int company;
    QDate day;
    int sequence;
    int destination;
    bool tracked;
    bool closed;
    int animals;
};

// ageId maps months onto IDADE ids 1 to 4, for example 30 months to 3. band maps them onto the
// GTA's five columns; with herd ages of 14 to 46 months only bands 1 to 3 are filled.
int ageId(int months) { return months <= 12 ? 1 : months <= 24 ? 2 : months <= 36 ? 3 : 4; }
int band(int months) { return months <= 12 ? 0 : months <= 24 ? 1 : months <= 36 ? 2 : months <= 48 ? 3 : 4; }

}  // namespace

DemoPlant demoCredentials(const DemoOptions& options)
{
    // The order of these logins is the order createDemoDatabase uses to give each its companies
    // and permissions.
    DemoPlant p;
    p.logins = {{QStringLiteral("SUPERVISOR"), {}, QStringLiteral("todas as permissões, empresas 1, 2 e 3")},
                {QStringLiteral("OPERADOR"), {}, QStringLiteral("edita e imprime, sem reorganizar nem excluir; empresas 1 e 2")},
                {QStringLiteral("CONSULTA"), {}, QStringLiteral("somente consulta; empresa 1")},
                {QStringLiteral("ESTAGIARIO"), {}, QStringLiteral("sem cadastro de funcionário; empresa 1")}};
    p.defaultCompany = 1;
    const QString roleKey = QString::fromLatin1(kDemoRoleKey);
    // Every chosen name must be the role key or one of the four logins, and every chosen password
    // must pass checkNewPassword; either failure throws before anything is drawn.
    for (const auto& [name, password] : options.passwords) {
        const bool known = name == roleKey || std::any_of(p.logins.begin(), p.logins.end(), [&](const DemoLogin& l) { return l.username == name; });
        if (!known) throw Exception(QStringLiteral("%1 is not a demo login").arg(name));
        checkNewPassword(password);
    }
    // A chosen password is used as given; an unnamed one is drawn at random, 29 characters for the
    // role and 12 for each login.
    auto chosen = [&](const QString& name, int length) {
        const auto it = options.passwords.find(name);
        return it != options.passwords.end() ? it->second : randomPassword(length);
    };
    p.rolePassword = chosen(roleKey, 29);
    for (DemoLogin& l : p.logins) l.password = chosen(l.username, 12);
    return p;
}

void readDemoPasswords(const QString& file, DemoOptions& options)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) throw Exception(QStringLiteral("Cannot read %1: %2").arg(file, f.errorString()));
    // Every line is counted, blank and comment lines too, so error messages name the line as it is
    // in the file.
    int number = 0;
    while (!f.atEnd()) {
        ++number;
        QString line = QString::fromUtf8(f.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // Blank lines and lines whose first non-space character is '#' are skipped.
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#'))) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq of 0 or below covers both a line with no '=' and one that starts with '='.
        if (eq <= 0) throw Exception(QStringLiteral("%1, line %2: expected LOGIN=password").arg(file).arg(number));
        // The password is everything after '=', spaces included: a chosen one is taken as written.
        options.passwords[line.left(eq).trimmed().toUpper()] = line.mid(eq + 1);
    }
    demoCredentials(options);  // refuses an unknown name or a short password now, before anything is built
}

int fillDemoPlant(data::Connection& c, const DemoOptions& o)
{
    // Every date in the plant is counted back from this day, so an invalid one is refused up
    // front.
    if (!o.today.isValid()) throw Exception(QStringLiteral("The demo plant needs its slaughter day"));
    // A scale below 1 is raised to 1; it multiplies the lots per company and day.
    const int scale = std::max(1, o.scale);
    Rng rng(o.seed);
    Writer w(c);
    // Catalogues come first because labels, lots and records refer to their ids, and writeLabels
    // draws from the generator before the lots do, so reordering these calls changes every later
    // draw.
    writeCatalogues(w);
    writeLabels(w, rng);
    writeOperators(w);

    const int farmers = static_cast<int>(std::size(kFarmers));
    for (int i = 0; i < farmers; ++i) {
        // Farmer i owns property i+1; the 11-digit CPF_CNPJ is the draw modulo 10^11, left-padded
        // with zeros.
        w.row(QStringLiteral("ARVEN_VEN.ENTIDADE"), {{"ID_ENTIDADE", i + 1}, {"NOME", QString::fromUtf8(kFarmers[i])},
                                                     {"CPF_CNPJ", QStringLiteral("%1").arg(rng.next() % 100000000000ULL, 11, 10, QLatin1Char('0'))}});
        const auto& town = kTowns[rng.next() % std::size(kTowns)];
        w.row(QStringLiteral("ARVEN_PEC.PROPRIEDADE_RURAL"), {{"ID_PROPRIEDADE_RURAL", i + 1}, {"DESCRICAO", QString::fromUtf8(kFarms[i])},
            {"MUNICIPIO", QString::fromUtf8(town[0])}, {"UF", QString::fromLatin1(town[1])}, {"ID_ENTIDADE", i + 1}});
    }

    // Ids are pre-incremented, so the first of each is 1, except purchase orders, which start at
    // 1001.
    double orderId = 1000, receptionId = 0, itemId = 0, gtaId = 0, diaId = 0, penLotId = 0, lotId = 0, weighingId = 0, gtaAnomalyId = 0;
    qint64 diaCounter = 0;
    int animals = 0;
    // pick over this list gives breed 1 six times in thirteen and 2 twice; 3 to 7 once each, and 8
    // never.
    const std::vector<int> breedWeights = {1, 1, 1, 1, 1, 1, 2, 2, 3, 4, 5, 6, 7};
    // back runs 2, 1, 0: two earlier finished days, then today.
    for (int back = 2; back >= 0; --back) {
        const QDate day = o.today.addDays(-back);
        const bool finished = back > 0;  // earlier days: slaughter finished, lots closed
        for (int company : {1, 2}) {
            // With scale 1, company 1 gets nine lots a day and company 2 three.
            const int lots = (company == 1 ? 9 : 3) * scale;
            std::vector<Lot> dayLots;
            for (int l = 0; l < lots; ++l) {
                // Members of a braced list are evaluated left to right, so the draws keep their
                // order: Europe in 70 percent of lots, else China or the home market evenly;
                // tracked in 75 percent; 22 to 44 animals.
                Lot lot{++lotId, company, day, l + 1, rng.chance(70) ? 1 : rng.chance(50) ? 2 : 4, rng.chance(75),
                        finished || (l == 0 && company == 1), rng.between(22, 44)};
                if (l == 0) lot.tracked = true;      // every day has tracked cattle
                // Today's second lot of company 1 is where an operator tries
                // the editing rules: tracked, open, exported to Europe (whose
                // rules disqualify by all four DIA motives).
                if (!finished && company == 1 && l == 1) {
                    lot.tracked = true;
                    lot.destination = 1;
                }
                if (l == lots - 1) lot.tracked = false;  // and an untracked lot
                // An untracked lot always goes to the home market, which has no age or pH limit
                // and no downgrade.
                if (!lot.tracked) lot.destination = 4;
                ++orderId;
                const int farmer = rng.between(1, farmers);
                w.row(QStringLiteral("ARVEN_PEC.ORDEM_COMPRA_GADO"), {{"ID_ORDEM_COMPRA_GADO", orderId}, {"CODIGO_EMPRESA", company},
                    {"DATA_ABATE", at(day)}, {"ID_PROPRIEDADE_RURAL", farmer}, {"ID_ENTIDADE_PROPRIETARIO", farmer}, {"QUANTIDADE", lot.animals}});
                w.row(QStringLiteral("ARVEN_PEC.RECEBIMENTO_GADO"), {{"ID_RECEBIMENTO_GADO", ++receptionId}, {"ID_ORDEM_COMPRA_GADO", orderId},
                    {"CODIGO_EMPRESA", company}, {"DATA_RECEBIMENTO", at(day.addDays(-1), rng.between(6, 20), 0)}});
                w.row(QStringLiteral("ARVEN_PEC.LOTE_ABATE"), {{"ID_LOTE_ABATE", lot.id}, {"ID_ORDEM_COMPRA_GADO", orderId}, {"DATA", at(day)},
                    {"SEQUENCIA", lot.sequence}, {"NUMERO_LOTE", static_cast<int>(lot.id)}, {"ID_DESTINO_ABATE", lot.destination},
                    {"DATA_ENCERRAMENTO", lot.closed ? QVariant(at(day, 18, 30)) : QVariant()},
                    {"USUARIO_ENCERRAMENTO", lot.closed ? QVariant(QStringLiteral("SUPERVISOR")) : QVariant()}});
                // Two pens per lot; a GTA per pen.
                const int firstPen = lot.animals / 2;
                for (int pen = 0; pen < 2; ++pen) {
                    const int count = pen == 0 ? firstPen : lot.animals - firstPen;
                    w.row(QStringLiteral("ARVEN_PEC.ITEM_RECEBIMENTO_GADO"), {{"ID_ITEM_RECEBIMENTO_GADO", ++itemId}, {"ID_RECEBIMENTO_GADO", receptionId},
                        {"CURRAL", QStringLiteral("C%1").arg(rng.between(1, 40), 2, 10, QLatin1Char('0'))}, {"QUANTIDADE", count}});
                    w.row(QStringLiteral("ARVEN_PEC.LOTE_ABATE_CURRAL"), {{"ID_LOTE_ABATE_CURRAL", ++penLotId}, {"ID_LOTE_ABATE", lot.id},
                        {"ID_ITEM_RECEBIMENTO_GADO", itemId}, {"RASTREADO", lot.tracked ? 1 : 0}});
                }
                dayLots.push_back(lot);
            }
            // The lots went to the line nearly in lot order; a few swapped
            // places, which is what the reorganisation puts right.
            std::vector<size_t> lineOrder(dayLots.size());
            for (size_t i = 0; i < lineOrder.size(); ++i) lineOrder[i] = i;
            // Only pairs (1,2), (4,5), (7,8) and so on may swap, each with a 60 percent chance;
            // the first lot never moves. With three lots only lots 1 and 2 can trade places.
            for (size_t i = 1; i + 1 < lineOrder.size(); i += 3)
                if (rng.chance(60)) std::swap(lineOrder[i], lineOrder[i + 1]);
            // Slaughter sequence restarts at 1 for each company and day and follows line order.
            int sequence = 0;
            for (size_t li : lineOrder) {
                const Lot& lot = dayLots[li];
                // One GTA per reception with its sex and age bands.
                ++gtaId;
                // faixas counts the herd by sex (0 male, 1 female) and by age band, and fills the
                // GTA's ten FAIXA columns.
                int faixas[2][5] = {};
                struct Animal { QVariant dia; QString numero; QString sexo; int months; int raca; };
                std::vector<Animal> herd;
                for (int a = 0; a < lot.animals; ++a) {
                    Animal an;
                    an.sexo = rng.chance(78) ? QStringLiteral("M") : QStringLiteral("F");
                    an.months = rng.between(14, 46);
                    an.raca = rng.pick(breedWeights);
                    faixas[an.sexo == QLatin1String("M") ? 0 : 1][band(an.months)]++;
                    herd.push_back(an);
                }
                // The company's receptions for this day were the last ones created, in lot order,
                // so lot li's reception is counted back from the latest: with nine lots, li 0
                // takes receptionId - 8. The GTA number 200000 + 7 x id is printed without
                // decimals, 200007 for id 1.
                w.row(QStringLiteral("ARVEN_PEC.GTA"), {{"ID_GTA", gtaId}, {"ID_RECEBIMENTO_GADO", receptionId - (dayLots.size() - 1 - li)},
                    {"CODIGO_EMPRESA", lot.company}, {"NUMERO_GTA", QStringLiteral("%1").arg(200000 + gtaId * 7, 6, 'f', 0)},
                    {"SERIE", QStringLiteral("MS")}, {"DATA_EMISSAO", at(day.addDays(-2))},
                    {"FAIXA1_M", faixas[0][0]}, {"FAIXA2_M", faixas[0][1]}, {"FAIXA3_M", faixas[0][2]}, {"FAIXA4_M", faixas[0][3]}, {"FAIXA5_M", faixas[0][4]},
                    {"FAIXA1_F", faixas[1][0]}, {"FAIXA2_F", faixas[1][1]}, {"FAIXA3_F", faixas[1][2]}, {"FAIXA4_F", faixas[1][3]}, {"FAIXA5_F", faixas[1][4]}});
                if (lot.tracked) {
                    for (Animal& an : herd) {
                        an.dia = ++diaId;
                        // A traced example: the first DIA gives 37 % 900000000 + 100000000 =
                        // 100000037, padded to ten digits as 0100000037 and prefixed to
                        // 105500100000037.
                        an.numero = QStringLiteral("10550%1").arg(100000000 + (++diaCounter) * 37 % 900000000, 10, 10, QLatin1Char('0'));
                        const bool byBirth = rng.chance(30);
                        // For a birth-dated DIA, IDADE_MESES stays null and the birth date sits
                        // three days before the same day of the month, so counting whole months
                        // from birth to slaughter gives back the drawn age.
                        w.row(QStringLiteral("ARVEN_PEC.DIA"), {{"ID_DIA", an.dia}, {"ID_GTA", gtaId}, {"NUMERO_DIA", an.numero}, {"SEXO", an.sexo},
                            {"ID_IDADE", ageId(an.months)}, {"IDADE_MESES", byBirth ? QVariant() : QVariant(an.months)},
                            {"DATA_NASCIMENTO", byBirth ? QVariant(at(day.addMonths(-an.months).addDays(-3))) : QVariant()},
                            {"ID_RACA", an.raca}, {"DESCLASSIFICADO", 0}});
                    }
                    // Some GTAs arrive disqualified at the pen. Today's first lot of
                    // company 2 (bands off, so every removal is checked) always
                    // does: that reason cannot be taken off its animals.
                    const bool gtaLot = !finished && lot.company == 2 && lot.sequence == 1;
                    if (rng.chance(8) || gtaLot)
                        w.row(QStringLiteral("ARVEN_PEC.HISTORICO_ANOMALIA_GTA"), {{"ID_HISTORICO_ANOMALIA_GTA", ++gtaAnomalyId}, {"ID_GTA", gtaId},
                            {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("CUR02")}, {"RESULTADO_CLASSIFICACAO", QStringLiteral("NE")}});
                }
                // Today the line is still running: the last lots are not slaughtered yet.
                const bool slaughtered = finished || lot.sequence <= std::max(2, static_cast<int>(dayLots.size()) * 2 / 3);
                if (!slaughtered) continue;
                for (const Animal& an : herd) {
                    ++sequence;
                    ++animals;
                    // Record ids come from the database sequence, not from a local counter.
                    const double rec = w.nextval(QStringLiteral("ARVEN_PEC.SQ_REGISTRO_ABATE"));
                    QString brinco = lot.tracked ? an.numero : QStringLiteral("NR");
                    QVariant dia = an.dia;
                    // A tracked animal reads SB 3 percent of the time, else SB-EX 2 percent, and
                    // then loses its DIA link, so its result is written as NR.
                    if (lot.tracked && rng.chance(3)) { brinco = QStringLiteral("SB"); dia = QVariant(); }
                    else if (lot.tracked && rng.chance(2)) { brinco = QStringLiteral("SB-EX"); dia = QVariant(); }
                    // In 2 percent of records the recorded sex disagrees with the DIA.
                    const QString sexo = rng.chance(2) ? (an.sexo == QLatin1String("M") ? QStringLiteral("F") : QStringLiteral("M")) : an.sexo;
                    // Females up to 24 months are type 5, older ones 4; males up to 24 months are
                    // 1, older ones 2 or 3.
                    const int tip = sexo == QLatin1String("F") ? (an.months <= 24 ? 5 : 4) : (an.months <= 24 ? 1 : rng.chance(60) ? 2 : 3);
                    const bool weighed = finished || rng.chance(85);
                    // An unweighed carcass stores 0, not null, in ID_CARCACA_PESAGEM; only weighed
                    // ones get a weighing row.
                    const QVariant weighing = weighed ? QVariant(++weighingId) : QVariant(0);
                    // pH is 5.45 plus 0.00 to 0.80, rounded to two decimals, so 5.45 to 6.25; a
                    // draw of 40 gives 5.85. Today's records have no pH yet.
                    const QVariant ph = finished ? QVariant(std::round((5.45 + rng.between(0, 80) / 100.0) * 100) / 100) : QVariant();
                    const QVariant phB = finished ? QVariant(std::round((5.45 + rng.between(0, 80) / 100.0) * 100) / 100) : QVariant();
                    // The badge pads the sequence to four digits and repeats it plain, 0007/7 for
                    // 7. Every PROCEDENCIA column starts as the lot destination and is recomputed
                    // only for records the server later reclassifies. In 2 percent of records the
                    // breed is shifted by raca % 7 + 1, 7 becoming 1 and 3 becoming 4.
                    w.row(QStringLiteral("ARVEN_PEC.REGISTRO_ABATE"), {{"ID_REGISTRO_ABATE", rec}, {"ID_LOTE_ABATE", lot.id},
                        {"CODIGO_EMPRESA", lot.company}, {"DATA_ABATE", at(day)}, {"SEQUENCIA_ABATE", sequence},
                        {"CRACHA", QStringLiteral("%1/%2").arg(sequence, 4, 10, QLatin1Char('0')).arg(sequence)},
                        {"ID_DIA", dia}, {"NUMERO_BRINCO", brinco}, {"SEXO", sexo}, {"ID_IDADE", ageId(an.months)}, {"CODIGO_IDADE", ageId(an.months)},
                        {"ID_RACA", rng.chance(2) ? an.raca % 7 + 1 : an.raca}, {"ID_ESPECIE", 1}, {"ID_TIPIFICACAO", tip},
                        {"ID_TIPIFICACAO_B", lot.company == 1 ? QVariant(tip) : QVariant()},
                        {"RESULTADO_CLASSIFICACAO", lot.tracked && dia.isValid() ? QStringLiteral("EX") : QStringLiteral("NR")},
                        {"MANUAL", 0}, {"IMPRIMIU", finished && rng.chance(90) ? 1 : 0},
                        {"ULTIMO_PONTO_ATUALIZADO", finished ? QStringLiteral("CAM") : QStringLiteral("FIN")},
                        {"PH_A", ph}, {"PH_B", phB},
                        {"PROCEDENCIA_CURRAL", lot.destination}, {"PROCEDENCIA_CALHA", lot.destination}, {"PROCEDENCIA_CRONOLOGIA", lot.destination},
                        {"PROCEDENCIA_DIF", lot.destination}, {"PROCEDENCIA_DIF_B", lot.destination},
                        {"PROCEDENCIA_CLASSFINAL", lot.destination}, {"PROCEDENCIA_CLASSFINAL_B", lot.destination},
                        {"PROCEDENCIA_PH", lot.destination}, {"PROCEDENCIA_PH_B", lot.destination},
                        {"PROCEDENCIA_CAMARA", lot.destination}, {"PROCEDENCIA_CAMARA_B", lot.destination},
                        {"PROCEDENCIA_FINAL", lot.destination}, {"PROCEDENCIA_FINAL_B", lot.destination},
                        {"ID_CARCACA_PESAGEM", weighing}});
                    if (weighed)
                        w.row(QStringLiteral("ARVEN_PEC.CARCACA_PESAGEM"), {{"ID_CARCACA_PESAGEM", weighing}, {"ID_REGISTRO_ABATE", rec},
                            {"ID_TIPIFICACAO_GADO", tip}, {"ID_TIPIFICACAO_GADO_B", lot.company == 1 ? QVariant(tip) : QVariant()},
                            {"PESO_A", rng.between(10500, 16500) / 100.0}, {"PESO_B", rng.between(10500, 16500) / 100.0},
                            {"DATA_PESAGEM", at(day, rng.between(7, 16), rng.between(0, 59))}});
                    // Anomalies for some animals of tracked lots.
                    if (lot.tracked && rng.chance(7)) {
                        // Whole-animal reasons, and every reason at company 2, are recorded on
                        // both bands as AB; otherwise on band A or B at even odds.
                        const Reason& r = reasons()[rng.between(4, 16)];
                        const QString point = QString::fromLatin1(r.point);
                        const bool whole = point == QLatin1String("CUR") || point == QLatin1String("CAL") || point == QLatin1String("CRO");
                        const QString banda = whole || lot.company != 1 ? QStringLiteral("AB") : rng.chance(50) ? QStringLiteral("A") : QStringLiteral("B");
                        QString result = QStringLiteral("EX");
                        // The anomaly's result is the disqualifying rule's result for this lot's
                        // destination, EX when there is none; a Europe lot with FIN02 stays EX.
                        for (const ReasonRule& rule : reasonRules())
                            if (rule.destino == lot.destination && QLatin1String(rule.motivo) == QLatin1String(r.sigla) && rule.desclassifica == 1)
                                result = QString::fromLatin1(rule.resultado);
                        // Anomaly ids come from the sequence in creation order, which is the order
                        // reclassifyRecord applies a record's anomalies in.
                        w.row(QStringLiteral("ARVEN_PEC.HISTORICO_ANOMALIA"), {{"ID_HISTORICO_ANOMALIA", w.nextval(QStringLiteral("ARVEN_PEC.SQ_HISTORICO_ANOMALIA"))},
                            {"ID_REGISTRO_ABATE", rec}, {"RESULTADO_CLASSIFICACAO", result}, {"MOTIVO_DESCLASSIFICACAO", QString::fromLatin1(r.sigla)},
                            {"PONTO_CONTROLE", point}, {"BANDA", banda}, {"MANUAL", rng.chance(40) ? 1 : 0}});
                        w.exec(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET MOTIVO_DESCLASSIFICACAO = :MOTIVO, ULTIMO_PONTO_ATUALIZADO = :PONTO "
                                              "WHERE ID_REGISTRO_ABATE = :ID"),
                               {{"MOTIVO", QString::fromLatin1(r.sigla)}, {"PONTO", point}, {"ID", rec}});
                        // A pen anomaly on an animal with a DIA is also recorded against the DIA,
                        // and the DIA is marked disqualified with that reason.
                        if (point == QLatin1String("CUR") && dia.isValid()) {
                            w.row(QStringLiteral("ARVEN_PEC.HISTORICO_ANOMALIA_DIA"), {{"ID_HISTORICO_ANOMALIA_DIA", w.nextval(QStringLiteral("ARVEN_PEC.SQ_HISTORICO_ANOMALIA_DIA"))},
                                {"ID_DIA", dia}, {"RESULTADO_CLASSIFICACAO", result}, {"MOTIVO_DESCLASSIFICACAO", QString::fromLatin1(r.sigla)}});
                            w.exec(QStringLiteral("UPDATE ARVEN_PEC.DIA SET DESCLASSIFICADO = 1, MOTIVO_DESCLASSIFICACAO = :MOTIVO WHERE ID_DIA = :ID"),
                                   {{"MOTIVO", QString::fromLatin1(r.sigla)}, {"ID", dia}});
                        }
                    }
                    // Only company 1 records quality occurrences, on band A half the time, else B
                    // or AB at even odds.
                    if (lot.company == 1 && rng.chance(5))
                        w.row(QStringLiteral("ARVEN_PEC.REGISTRO_ABATE_OCORRENCIA"), {{"ID_REGISTRO_ABATE_OCORRENCIA", w.nextval(QStringLiteral("ARVEN_PEC.SQ_REGISTRO_ABATE_OCORRENCIA"))},
                            {"ID_REGISTRO_ABATE", rec}, {"ID_OCORRENCIA_QUALIDADE", rng.between(1, 6)},
                            {"BANDA", rng.chance(50) ? QStringLiteral("A") : rng.chance(50) ? QStringLiteral("B") : QStringLiteral("AB")}});
                }
            }
        }
    }
    // The count is of slaughter records written, which excludes animals of today's unslaughtered
    // lots.
    return animals;
}

DemoPlant createDemoDatabase(const QString& path, const DemoOptions& options)
{
    // Building the credentials first refuses bad chosen passwords before the database is created.
    DemoPlant plant = demoCredentials(options);
    DatabaseSetup setup;
    setup.rolePassword = plant.rolePassword;
    setup.hashCost = options.hashCost;
    // Indexed in step with the demo logins: SUPERVISOR 1 to 3, OPERADOR 1 and 2, CONSULTA and
    // ESTAGIARIO 1 only.
    const std::vector<std::vector<int>> companies = {{1, 2, 3}, {1, 2}, {1}, {1}};
    for (size_t i = 0; i < plant.logins.size(); ++i) {
        LoginAccount a;
        a.username = plant.logins[i].username;
        a.password = plant.logins[i].password;
        a.companies = companies[i];
        // Every login after the first loses delete; the third, CONSULTA, also loses insert and
        // update.
        a.noDelete = i >= 1;
        a.noInsert = a.noUpdate = i == 2;
        setup.logins.push_back(a);
    }
    createDatabase(path, setup, [&](data::Connection& c) { plant.animals = fillDemoPlant(c, options); });

    // Let the server classify every animal that has anomalies.
    data::Connection c(suiteDriverFactory([&] { return at(options.today, 20, 0); }));
    // As a station would: a server's login connects as its own role, with an
    // address that names no user of its own.
    c.params().set(QStringLiteral("Database"), addressWithoutCredentials(path));
    c.params().set(QStringLiteral("User_Name"), plant.logins.front().username);
    c.params().set(QStringLiteral("Password"), plant.logins.front().password);
    c.open();
    std::vector<double> ids;
    {
        // DISTINCT gives each record once however many anomalies it has; records without anomalies
        // keep the destinations written at fill time.
        auto lease = c.acquire(QStringLiteral("SELECT DISTINCT ID_REGISTRO_ABATE FROM ARVEN_PEC.HISTORICO_ANOMALIA ORDER BY 1"));
        lease->execute({});
        std::vector<QVariant> r;
        while (lease->fetch(r)) ids.push_back(data::valueToFloat(r[0]));
    }
    // Each call runs the whole reclassification of one record, as reclassifyRecord does, and one
    // commit makes them all visible together.
    c.startTransaction();
    for (double id : ids) {
        data::Params p;
        p.add(QStringLiteral("ID"), data::FieldType::Float, id);
        c.execSQL(QStringLiteral("BEGIN ARVEN_PEC.PKG_HISTORICO_ANOMALIA.REPROCESSA_ANOMALIAS(:ID); END;"), p);
    }
    c.commit();
    c.close();
    return plant;
}

}  // namespace arven::server
