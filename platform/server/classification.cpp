// ARVEN_PEC.PKG_REGISTRO_ABATE: classification of a carcass.
//
// The destination of each half-carcass starts as the lot's destination and
// is walked through the control points in line order (CUR, CAL, CRO, DIF,
// FIN, PH, CAM). At each point every anomaly recorded there for that band
// (band AB, the band itself, or any band at CUR/CAL/CRO) whose reason
// disqualifies at the current destination (DESTINO_ABATE_MOTIVO.DESCLASSIFICA
// = 1 with a downgrade destination) moves it to that downgrade destination.
// At CRO an animal older than the destination's IDADE_MAXIMA_MESES (upper
// bound of its age class), and at PH a half-carcass whose pH exceeds the
// destination's PH_MAXIMO, falls to the destination's ID_DESTINO_INFERIOR.
// The destination reached at each point is stored in its PROCEDENCIA_ column,
// the last one in PROCEDENCIA_FINAL(_B). The result is 'NE' when a reason
// gave 'NE' or a half-carcass left the lot's destination, 'NR' for an animal
// identified by the NR or SB code (or their identification texts), else 'EX'.
//
//  Classifica_cronologia(record), Classifica_PH(record [, band 1 A, 2 B,
//  0 both]) and PKG_HISTORICO_ANOMALIA.REPROCESSA_ANOMALIAS(record) all run
//  this whole computation: it is idempotent, so each leaves the record as
//  its current data dictate. Classifica_PH also notes the band classified
//  in ULTIMA_BANDA_CLASSIFICADA.
//  VERIFICA_CRONOLOGIA(dia, ear tag, lot): refuses a DIA that belongs to no
//  GTA of the lot; for a DIA of the lot whose age is known (months, or birth
//  date at the slaughter date) fills the empty age class of the lot's
//  records that carry it. A DIA of 0 (animals tagged SB-EX) has nothing to check.
//  SIGLA_RASTREABILIDADE(lot, code): the identification text the lot's
//  destination uses for the code NR, SB or SB-EX, or the code itself.
#include "platform/data/value.h"
#include "platform/server/routines.h"

#include <QHash>
#include <map>
#include <optional>

namespace arven::server::detail {

namespace {

struct Destination {
    QVariant maxAge, maxPh, inferior;
};

struct Rule {
    bool disqualifies = false;
    QVariant downgrade;
};

struct Anomaly {
    QString reason, point, band, result;
};

const char* const kPoints[] = {"CUR", "CAL", "CRO", "DIF", "FIN", "PH", "CAM"};

class Classifier {
public:
    explicit Classifier(sql::Session& s) : s_(s) {}

    const Destination& destination(const QVariant& id)
    {
        const double key = data::valueToFloat(id);
        auto it = destinations_.find(key);
        if (it != destinations_.end()) return it->second;
        Destination d;
        const sql::ResultSet rs = s_.query(QStringLiteral(
            "SELECT IDADE_MAXIMA_MESES, PH_MAXIMO, ID_DESTINO_INFERIOR FROM ARVEN_PEC.DESTINO_ABATE WHERE ID_DESTINO_ABATE = :ID"),
            data::paramsOf({{"ID", key}}));
        if (!rs.rows.empty()) d = {rs.rows[0][0], rs.rows[0][1], rs.rows[0][2]};
        return destinations_.emplace(key, d).first->second;
    }

    // The downgrade destination of a reason at a destination, or null.
    QVariant downgrade(const QVariant& destinationId, const QString& reason)
    {
        if (data::isNull(destinationId)) return {};
        const QString key = data::formatGeneral(data::valueToFloat(destinationId)) + QLatin1Char('|') + reason;
        auto it = rules_.find(key);
        if (it == rules_.end()) {
            Rule r;
            const sql::ResultSet rs = s_.query(QStringLiteral(
                "SELECT DESCLASSIFICA, ID_DESTINO_REBAIXAMENTO FROM ARVEN_PEC.DESTINO_ABATE_MOTIVO "
                "WHERE ID_DESTINO_ABATE = :ID AND MOTIVO_DESCLASSIFICACAO = :MOTIVO"),
                data::paramsOf({{"ID", data::valueToFloat(destinationId)}, {"MOTIVO", reason}}));
            if (!rs.rows.empty()) r = {!data::isNull(rs.rows[0][0]) && data::valueToInteger(rs.rows[0][0]) == 1, rs.rows[0][1]};
            it = rules_.emplace(key, r).first;
        }
        return it->second.disqualifies ? it->second.downgrade : QVariant();
    }

private:
    sql::Session& s_;
    std::map<double, Destination> destinations_;
    std::map<QString, Rule> rules_;
};

bool wholeAnimalPoint(const QString& p)
{
    return p == QLatin1String("CUR") || p == QLatin1String("CAL") || p == QLatin1String("CRO");
}

QString columnFor(const QString& point, bool bandB)
{
    static const QHash<QString, QString> a = {
        {QStringLiteral("CUR"), QStringLiteral("PROCEDENCIA_CURRAL")}, {QStringLiteral("CAL"), QStringLiteral("PROCEDENCIA_CALHA")},
        {QStringLiteral("CRO"), QStringLiteral("PROCEDENCIA_CRONOLOGIA")}, {QStringLiteral("DIF"), QStringLiteral("PROCEDENCIA_DIF")},
        {QStringLiteral("FIN"), QStringLiteral("PROCEDENCIA_CLASSFINAL")}, {QStringLiteral("PH"), QStringLiteral("PROCEDENCIA_PH")},
        {QStringLiteral("CAM"), QStringLiteral("PROCEDENCIA_CAMARA")}};
    const QString c = a.value(point);
    return bandB && !wholeAnimalPoint(point) ? c + QStringLiteral("_B") : c;
}

bool exceeds(const QVariant& value, const QVariant& limit)
{
    return !data::isNull(value) && !data::isNull(limit) && data::valueToFloat(value) > data::valueToFloat(limit);
}

void classifyPh(sql::Session& s, const std::vector<QVariant>& a)
{
    if (data::isNull(arg(a, 0))) refuse(QStringLiteral("Registro de abate não informado."));
    const double id = data::valueToFloat(arg(a, 0));
    reclassifyRecord(s, id);
    if (a.size() > 1 && !data::isNull(a[1])) {
        const qint64 band = data::valueToInteger(a[1]);
        const QString text = band == 1 ? QStringLiteral("A") : band == 2 ? QStringLiteral("B") : QStringLiteral("AB");
        s.exec(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ULTIMA_BANDA_CLASSIFICADA = :BANDA WHERE ID_REGISTRO_ABATE = :ID"),
               data::paramsOf({{"BANDA", text}, {"ID", id}}));
    }
}

void verifyChronology(sql::Session& s, const std::vector<QVariant>& a)
{
    const double dia = data::isNull(arg(a, 0)) ? 0 : data::valueToFloat(arg(a, 0));
    if (dia <= 0) return;
    if (data::isNull(arg(a, 2))) refuse(QStringLiteral("Lote de abate não informado."));
    const double lot = data::valueToFloat(arg(a, 2));
    const sql::ResultSet rs = s.query(QStringLiteral(
        "SELECT D.IDADE_MESES, D.DATA_NASCIMENTO, L.DATA FROM ARVEN_PEC.DIA D, ARVEN_PEC.GTA G, "
        "ARVEN_PEC.ITEM_RECEBIMENTO_GADO I, ARVEN_PEC.LOTE_ABATE_CURRAL C, ARVEN_PEC.LOTE_ABATE L "
        "WHERE D.ID_DIA = :DIA AND G.ID_GTA = D.ID_GTA AND I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO "
        "AND C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO AND C.ID_LOTE_ABATE = :LOTE "
        "AND L.ID_LOTE_ABATE = C.ID_LOTE_ABATE"),
        data::paramsOf({{"DIA", dia}, {"LOTE", lot}}));
    if (rs.rows.empty())
        refuse(QStringLiteral("O DIA %1 não pertence a nenhuma GTA do lote %2.").arg(data::formatGeneral(dia), data::formatGeneral(lot)));
    const auto& r = rs.rows.front();
    std::optional<qint64> months;
    if (!data::isNull(r[0])) {
        months = data::valueToInteger(r[0]);
    } else if (!data::isNull(r[1])) {
        const QDate born = data::valueToDateTime(r[1]).date();
        const QDate slaughter = data::valueToDateTime(r[2]).date();
        qint64 m = (slaughter.year() - born.year()) * 12 + (slaughter.month() - born.month());
        if (slaughter.day() < born.day()) --m;
        months = m;
    }
    if (!months) return;
    const QVariant age = scalar(s, QStringLiteral(
        "SELECT MAX(ID_IDADE) FROM ARVEN_PEC.IDADE WHERE MESES_INICIO <= :MESES AND MESES_FIM >= :MESES"),
        data::paramsOf({{"MESES", *months}}));
    if (data::isNull(age)) return;
    s.exec(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ID_IDADE = :IDADE WHERE ID_LOTE_ABATE = :LOTE "
                          "AND ID_DIA = :DIA AND ID_IDADE IS NULL"),
           data::paramsOf({{"IDADE", age}, {"LOTE", lot}, {"DIA", dia}}));
}

QVariant traceabilityCode(sql::Session& s, const std::vector<QVariant>& a)
{
    const QVariant code = arg(a, 1);
    if (data::isNull(arg(a, 0))) return code;
    const QVariant text = scalar(s, QStringLiteral(
        "SELECT S.IDENTIFICACAO FROM ARVEN_PEC.DESTINO_SIGLA_RASTREABILIDADE S, ARVEN_PEC.LOTE_ABATE L "
        "WHERE L.ID_LOTE_ABATE = :LOTE AND S.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE AND S.SIGLA = :SIGLA"),
        data::paramsOf({{"LOTE", data::valueToFloat(arg(a, 0))}, {"SIGLA", data::valueToString(code)}}));
    return data::isNull(text) ? code : text;
}

}  // namespace

void reclassifyRecord(sql::Session& s, double id)
{
    const sql::ResultSet rs = s.query(QStringLiteral(
        "SELECT L.ID_DESTINO_ABATE, I.MESES_FIM, R.PH_A, R.PH_B, R.NUMERO_BRINCO, R.ID_LOTE_ABATE "
        "FROM ARVEN_PEC.REGISTRO_ABATE R JOIN ARVEN_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE "
        "LEFT JOIN ARVEN_PEC.IDADE I ON I.ID_IDADE = R.ID_IDADE WHERE R.ID_REGISTRO_ABATE = :ID"),
        data::paramsOf({{"ID", id}}));
    if (rs.rows.empty()) refuse(QStringLiteral("Registro de abate %1 não encontrado.").arg(data::formatGeneral(id)));
    const auto& rec = rs.rows.front();
    const QVariant lotDestination = rec[0];
    const QVariant ageMonths = rec[1];
    std::vector<Anomaly> anomalies;
    for (const auto& r : s.query(QStringLiteral(
             "SELECT MOTIVO_DESCLASSIFICACAO, NVL(PONTO_CONTROLE, 'CAL'), NVL(BANDA, 'AB'), RESULTADO_CLASSIFICACAO "
             "FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = :ID ORDER BY ID_HISTORICO_ANOMALIA"),
             data::paramsOf({{"ID", id}})).rows)
        anomalies.push_back({data::valueToString(r[0]), data::valueToString(r[1]).toUpper(),
                             data::valueToString(r[2]).toUpper(), data::valueToString(r[3])});

    Classifier c(s);
    QHash<QString, QVariant> columns;
    QVariant finals[2];
    for (int b = 0; b < 2; ++b) {
        const QString band = b == 0 ? QStringLiteral("A") : QStringLiteral("B");
        QVariant current = lotDestination;
        for (const char* p : kPoints) {
            const QString point = QString::fromLatin1(p);
            for (const Anomaly& an : anomalies) {
                if (an.point != point) continue;
                if (!wholeAnimalPoint(point) && an.band != QLatin1String("AB") && an.band != band) continue;
                const QVariant next = c.downgrade(current, an.reason);
                if (!data::isNull(next)) current = next;
            }
            if (!data::isNull(current)) {
                const Destination& d = c.destination(current);
                if ((point == QLatin1String("CRO") && exceeds(ageMonths, d.maxAge))
                    || (point == QLatin1String("PH") && exceeds(rec[b == 0 ? 2 : 3], d.maxPh))) {
                    if (!data::isNull(d.inferior)) current = d.inferior;
                }
            }
            columns.insert(columnFor(point, b == 1), current);
        }
        finals[b] = current;
    }

    bool notCompliant = false;
    for (const Anomaly& an : anomalies) notCompliant = notCompliant || an.result == QLatin1String("NE");
    auto differs = [&](const QVariant& v) {
        return data::isNull(v) != data::isNull(lotDestination)
               || (!data::isNull(v) && data::valueToFloat(v) != data::valueToFloat(lotDestination));
    };
    notCompliant = notCompliant || differs(finals[0]) || differs(finals[1]);
    QString result = QStringLiteral("EX");
    if (notCompliant) {
        result = QStringLiteral("NE");
    } else {
        const QString tag = data::valueToString(rec[4]);
        for (const char* code : {"NR", "SB"}) {
            const QString c = QString::fromLatin1(code);
            if (tag == c || tag == data::valueToString(traceabilityCode(s, {rec[5], c}))) result = QStringLiteral("NR");
        }
    }

    QString sql = QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET RESULTADO_CLASSIFICACAO = :RESULTADO, "
                                 "PROCEDENCIA_FINAL = :FINAL_A, PROCEDENCIA_FINAL_B = :FINAL_B");
    data::Params p = data::paramsOf({{"RESULTADO", result}, {"FINAL_A", finals[0]}, {"FINAL_B", finals[1]}, {"ID", id}});
    int n = 0;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        const QString name = QStringLiteral("P%1").arg(n++);
        sql += QStringLiteral(", %1 = :%2").arg(it.key(), name);
        p.add(name).setValue(it.value());
    }
    sql += QStringLiteral(" WHERE ID_REGISTRO_ABATE = :ID");
    s.exec(sql, p);
}

void registerClassification(sql::Extensions& ext)
{
    auto reclassify = [](sql::Session& s, const std::vector<QVariant>& a) {
        if (data::isNull(arg(a, 0))) refuse(QStringLiteral("Registro de abate não informado."));
        reclassifyRecord(s, data::valueToFloat(arg(a, 0)));
    };
    ext.addProcedure(QStringLiteral("ARVEN_PEC.PKG_REGISTRO_ABATE.CLASSIFICA_CRONOLOGIA"), reclassify);
    ext.addProcedure(QStringLiteral("ARVEN_PEC.PKG_REGISTRO_ABATE.CLASSIFICA_PH"), classifyPh);
    ext.addProcedure(QStringLiteral("ARVEN_PEC.PKG_HISTORICO_ANOMALIA.REPROCESSA_ANOMALIAS"), reclassify);
    ext.addProcedure(QStringLiteral("ARVEN_PEC.PKG_REGISTRO_ABATE.VERIFICA_CRONOLOGIA"), verifyChronology);
    ext.addFunction(QStringLiteral("ARVEN_PEC.PKG_REGISTRO_ABATE.SIGLA_RASTREABILIDADE"), {traceabilityCode, 2, false});
}

}  // namespace arven::server::detail
