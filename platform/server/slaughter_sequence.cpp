// ARVEN_PEC.PKG_REGISTRO_ABATE: the day's slaughter sequence.
//
//  REORGANIZA_SEQUENCIA(date, company)
//    Renumbers the company's slaughter records of that day in lot order (the
//    lot's SEQUENCIA, then the record's current sequence), reusing the day's
//    own sequence numbers in ascending order, so numbers of other companies
//    are never touched. Every record whose number changes gets a history row
//    with REORGANIZAR_SEQUENCIA = 1, all rows of one call sharing one
//    ID_REORGANIZACAO. A day already in lot order changes nothing and records
//    nothing. A day without records is refused.
//  desfazer_reorganizacao_seq(date, company)
//    Undoes the latest reorganisation of that day still undoable: every
//    record gets back its previous number and the history rows are marked 2
//    (undone), so the day shows no undoable reorganisation until the next
//    one. Refused when there is none, and when a record of the day was moved
//    individually after it (the numbers could no longer be restored exactly).
//  ADIANTA_SEQUENCIA / RETARDA_SEQUENCIA(record, date, company, lot)
//    Swap the record's number with the nearest earlier (later) record of the
//    same date and company; both changes are recorded with
//    REORGANIZAR_SEQUENCIA = 0. The first record moved earlier, or the last
//    moved later, stays where it is: nothing changes and nothing is recorded.
//    Refused when the record does not exist or does not belong to the date,
//    company and lot given (a lot of 0 or null is not checked).
//  BLOQUEIA_SEQUENCIA_DIA(date, company)  (a function; answers 1)
//    Holds the day's sequence for the caller's transaction, so that two
//    stations never both read the same numbers and write them: every routine
//    above calls it before its first read. On the server it is a transaction
//    advisory lock keyed by company and day (server_functions_pg.cpp); the
//    embedded file's blocks and action transactions already hold the file's
//    write lock from their start (BEGIN IMMEDIATE), so there it only answers.
//
// The day's numbers are unique per company (UQ_REGISTRO_ABATE_SEQUENCIA_ABATE).
// The embedded file checks that row by row, so the routines never write a
// number another record still holds: each change first parks the record on
// the negative of its new number (a range no record uses), then gives it the
// number, once every record that gives one up has been parked.
#include "platform/data/value.h"
#include "platform/server/routines.h"

#include <QDate>
#include <algorithm>
#include <set>

namespace arven::server::detail {

namespace {

struct Day {
    QDateTime from, to;  // [from, to): the whole day
};

Day dayOf(const QVariant& v)
{
    const QDateTime dt = data::valueToDateTime(v);
    if (!dt.isValid()) refuse(QStringLiteral("Data de abate não informada."));
    const QDate d = dt.date();
    return {QDateTime(d, QTime(0, 0)), QDateTime(d.addDays(1), QTime(0, 0))};
}

double companyOf(const QVariant& v)
{
    if (data::isNull(v)) refuse(QStringLiteral("Empresa não informada."));
    return data::valueToFloat(v);
}

QString dateText(const Day& d) { return d.from.date().toString(QStringLiteral("dd/MM/yyyy")); }

void recordChange(sql::Session& s, double idRegistro, qint64 atual, qint64 anterior, int kind, const QVariant& batch)
{
    s.exec(QStringLiteral(
               "INSERT INTO ARVEN_PEC.HISTORICO_SEQ_REGISTRO_ABATE (ID_HISTORICO_SEQ_REGISTRO, ID_REGISTRO_ABATE, "
               "SEQUENCIA_ABATE_ATUAL, SEQUENCIA_ABATE_ANTERIOR, REORGANIZAR_SEQUENCIA, ID_REORGANIZACAO, "
               "USUARIO_ALTERACAO, DATA_ALTERACAO) VALUES (ARVEN_PEC.SQ_HISTORICO_SEQ_REGISTRO.NEXTVAL, :ID, :ATUAL, "
               ":ANTERIOR, :TIPO, :LOTE_REORG, :USUARIO, :DATA)"),
           data::paramsOf({{"ID", idRegistro}, {"ATUAL", atual}, {"ANTERIOR", anterior}, {"TIPO", kind},
                   {"LOTE_REORG", batch}, {"USUARIO", s.user()}, {"DATA", s.sysdate()}}));
}

void setSequence(sql::Session& s, double idRegistro, qint64 seq)
{
    s.exec(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET SEQUENCIA_ABATE = :SEQ WHERE ID_REGISTRO_ABATE = :ID"),
           data::paramsOf({{"SEQ", seq}, {"ID", idRegistro}}));
}

struct Renumbering {
    double idRegistro;
    qint64 seq;
};

// Gives each record its new number without two records ever sharing one,
// provided the new numbers are distinct and free once the records that
// change have let theirs go.
void renumber(sql::Session& s, const std::vector<Renumbering>& changes)
{
    for (const Renumbering& c : changes) setSequence(s, c.idRegistro, -c.seq);
    for (const Renumbering& c : changes) setSequence(s, c.idRegistro, c.seq);
}

void lockDay(sql::Session& s, const Day& day, double company)
{
    scalar(s, QStringLiteral("SELECT ARVEN_PEC.PKG_REGISTRO_ABATE.BLOQUEIA_SEQUENCIA_DIA(:DE, :EMPRESA) FROM DUAL"),
           data::paramsOf({{"DE", day.from}, {"EMPRESA", company}}));
}

void reorganize(sql::Session& s, const std::vector<QVariant>& a)
{
    const Day day = dayOf(arg(a, 0));
    const double company = companyOf(arg(a, 1));
    lockDay(s, day, company);
    const sql::ResultSet rs = s.query(QStringLiteral(
        "SELECT R.ID_REGISTRO_ABATE, R.SEQUENCIA_ABATE FROM ARVEN_PEC.REGISTRO_ABATE R, ARVEN_PEC.LOTE_ABATE L "
        "WHERE L.ID_LOTE_ABATE = R.ID_LOTE_ABATE AND R.DATA_ABATE >= :DE AND R.DATA_ABATE < :ATE "
        "AND R.CODIGO_EMPRESA = :EMPRESA ORDER BY L.SEQUENCIA, L.ID_LOTE_ABATE, R.SEQUENCIA_ABATE, R.ID_REGISTRO_ABATE"),
        data::paramsOf({{"DE", day.from}, {"ATE", day.to}, {"EMPRESA", company}}));
    if (rs.rows.empty())
        refuse(QStringLiteral("Não há registros de abate em %1 para a empresa %2.").arg(dateText(day), data::formatGeneral(company)));
    std::vector<qint64> numbers;
    for (const auto& r : rs.rows) numbers.push_back(data::valueToInteger(r[1]));
    std::sort(numbers.begin(), numbers.end());
    std::vector<Renumbering> changes;
    std::vector<qint64> previous;
    for (size_t i = 0; i < rs.rows.size(); ++i) {
        const qint64 old = data::valueToInteger(rs.rows[i][1]);
        if (old == numbers[i]) continue;
        changes.push_back({data::valueToFloat(rs.rows[i][0]), numbers[i]});
        previous.push_back(old);
    }
    if (changes.empty()) return;
    const QVariant batch = scalar(s, QStringLiteral("SELECT ARVEN_PEC.SQ_REORGANIZACAO.NEXTVAL FROM DUAL"));
    renumber(s, changes);
    for (size_t i = 0; i < changes.size(); ++i) recordChange(s, changes[i].idRegistro, changes[i].seq, previous[i], 1, batch);
}

void undoReorganization(sql::Session& s, const std::vector<QVariant>& a)
{
    const Day day = dayOf(arg(a, 0));
    const double company = companyOf(arg(a, 1));
    lockDay(s, day, company);
    const data::Params dayParams = data::paramsOf({{"DE", day.from}, {"ATE", day.to}, {"EMPRESA", company}});
    const QString ofDay = QStringLiteral(
        " FROM ARVEN_PEC.HISTORICO_SEQ_REGISTRO_ABATE H, ARVEN_PEC.REGISTRO_ABATE R "
        "WHERE R.ID_REGISTRO_ABATE = H.ID_REGISTRO_ABATE AND R.DATA_ABATE >= :DE AND R.DATA_ABATE < :ATE "
        "AND R.CODIGO_EMPRESA = :EMPRESA");
    const QVariant batch = scalar(s, QStringLiteral("SELECT MAX(H.ID_REORGANIZACAO)") + ofDay
                                         + QStringLiteral(" AND H.REORGANIZAR_SEQUENCIA = 1"), dayParams);
    if (data::isNull(batch))
        refuse(QStringLiteral("Não há reorganização da sequência de abate a desfazer em %1.").arg(dateText(day)));
    data::Params withBatch = dayParams;
    withBatch.add(QStringLiteral("LOTE_REORG")).setValue(batch);
    const QVariant lastOfBatch = scalar(s, QStringLiteral("SELECT MAX(H.ID_HISTORICO_SEQ_REGISTRO)") + ofDay
                                               + QStringLiteral(" AND H.ID_REORGANIZACAO = :LOTE_REORG"), withBatch);
    data::Params later = dayParams;
    later.add(QStringLiteral("ULTIMO")).setValue(lastOfBatch);
    const qint64 moves = data::valueToInteger(scalar(s, QStringLiteral("SELECT COUNT(*)") + ofDay
        + QStringLiteral(" AND H.REORGANIZAR_SEQUENCIA = 0 AND H.ID_HISTORICO_SEQ_REGISTRO > :ULTIMO"), later));
    if (moves > 0)
        refuse(QStringLiteral("Não é possível desfazer a reorganização de %1: a sequência foi alterada individualmente depois dela.")
                   .arg(dateText(day)));
    const sql::ResultSet rows = s.query(QStringLiteral("SELECT H.ID_REGISTRO_ABATE, H.SEQUENCIA_ABATE_ANTERIOR") + ofDay
                                            + QStringLiteral(" AND H.ID_REORGANIZACAO = :LOTE_REORG"), withBatch);
    std::vector<Renumbering> changes;
    std::set<double> inBatch;
    for (const auto& r : rows.rows) {
        changes.push_back({data::valueToFloat(r[0]), data::valueToInteger(r[1])});
        inBatch.insert(changes.back().idRegistro);
    }
    // A number the reorganisation freed may have gone to an animal added
    // since (a new animal takes the day's highest number + 1): giving it back
    // would put two animals in one place.
    std::set<qint64> heldByOthers;
    for (const auto& r : s.query(QStringLiteral("SELECT ID_REGISTRO_ABATE, SEQUENCIA_ABATE FROM ARVEN_PEC.REGISTRO_ABATE "
                                                "WHERE DATA_ABATE >= :DE AND DATA_ABATE < :ATE AND CODIGO_EMPRESA = :EMPRESA"),
                                 dayParams).rows)
        if (!inBatch.count(data::valueToFloat(r[0]))) heldByOthers.insert(data::valueToInteger(r[1]));
    for (const Renumbering& c : changes)
        if (heldByOthers.count(c.seq))
            refuse(QStringLiteral("Não é possível desfazer a reorganização de %1: a sequência %2 já pertence a outro animal.")
                       .arg(dateText(day))
                       .arg(c.seq));
    renumber(s, changes);
    s.exec(QStringLiteral("UPDATE ARVEN_PEC.HISTORICO_SEQ_REGISTRO_ABATE SET REORGANIZAR_SEQUENCIA = 2 "
                          "WHERE ID_REORGANIZACAO = :LOTE_REORG"),
           data::paramsOf({{"LOTE_REORG", batch}}));
}

void move(sql::Session& s, const std::vector<QVariant>& a, bool earlier)
{
    if (data::isNull(arg(a, 0))) refuse(QStringLiteral("Registro de abate não informado."));
    const double id = data::valueToFloat(arg(a, 0));
    const Day day = dayOf(arg(a, 1));
    const double company = companyOf(arg(a, 2));
    const QVariant lot = arg(a, 3);
    lockDay(s, day, company);
    const sql::ResultSet rec = s.query(QStringLiteral(
        "SELECT SEQUENCIA_ABATE, DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE FROM ARVEN_PEC.REGISTRO_ABATE "
        "WHERE ID_REGISTRO_ABATE = :ID"), data::paramsOf({{"ID", id}}));
    const QString idText = data::formatGeneral(id);
    if (rec.rows.empty()) refuse(QStringLiteral("Registro de abate %1 não encontrado.").arg(idText));
    const auto& r = rec.rows.front();
    const QDateTime recDate = data::valueToDateTime(r[1]);
    if (recDate < day.from || recDate >= day.to || data::valueToFloat(r[2]) != company)
        refuse(QStringLiteral("O registro de abate %1 não pertence à data %2 e à empresa %3.")
                   .arg(idText, dateText(day), data::formatGeneral(company)));
    if (!data::isNull(lot) && data::valueToFloat(lot) != 0 && data::valueToFloat(r[3]) != data::valueToFloat(lot))
        refuse(QStringLiteral("O registro de abate %1 não pertence ao lote %2.").arg(idText, data::formatGeneral(data::valueToFloat(lot))));
    const qint64 seq = data::valueToInteger(r[0]);
    const QString neighbourSql = earlier
        ? QStringLiteral("SELECT ID_REGISTRO_ABATE, SEQUENCIA_ABATE FROM ARVEN_PEC.REGISTRO_ABATE WHERE DATA_ABATE >= :DE "
                         "AND DATA_ABATE < :ATE AND CODIGO_EMPRESA = :EMPRESA AND SEQUENCIA_ABATE < :SEQ "
                         "ORDER BY SEQUENCIA_ABATE DESC, ID_REGISTRO_ABATE DESC")
        : QStringLiteral("SELECT ID_REGISTRO_ABATE, SEQUENCIA_ABATE FROM ARVEN_PEC.REGISTRO_ABATE WHERE DATA_ABATE >= :DE "
                         "AND DATA_ABATE < :ATE AND CODIGO_EMPRESA = :EMPRESA AND SEQUENCIA_ABATE > :SEQ "
                         "ORDER BY SEQUENCIA_ABATE, ID_REGISTRO_ABATE");
    const sql::ResultSet nb = s.query(neighbourSql,
                                      data::paramsOf({{"DE", day.from}, {"ATE", day.to}, {"EMPRESA", company}, {"SEQ", seq}}));
    if (nb.rows.empty()) return;  // already first (last): stays in place
    const double otherId = data::valueToFloat(nb.rows.front()[0]);
    const qint64 otherSeq = data::valueToInteger(nb.rows.front()[1]);
    renumber(s, {{id, otherSeq}, {otherId, seq}});
    recordChange(s, id, otherSeq, seq, 0, QVariant());
    recordChange(s, otherId, seq, otherSeq, 0, QVariant());
}

}  // namespace

void registerSlaughterSequence(sql::Extensions& ext)
{
    ext.addProcedure(QStringLiteral("ARVEN_PEC.PKG_REGISTRO_ABATE.REORGANIZA_SEQUENCIA"), reorganize);
    ext.addProcedure(QStringLiteral("ARVEN_PEC.PKG_REGISTRO_ABATE.DESFAZER_REORGANIZACAO_SEQ"), undoReorganization);
    ext.addProcedure(QStringLiteral("ARVEN_PEC.PKG_REGISTRO_ABATE.ADIANTA_SEQUENCIA"),
                     [](sql::Session& s, const std::vector<QVariant>& a) { move(s, a, true); });
    ext.addProcedure(QStringLiteral("ARVEN_PEC.PKG_REGISTRO_ABATE.RETARDA_SEQUENCIA"),
                     [](sql::Session& s, const std::vector<QVariant>& a) { move(s, a, false); });
    ext.addFunction(QStringLiteral("ARVEN_PEC.PKG_REGISTRO_ABATE.BLOQUEIA_SEQUENCIA_DIA"),
                    {[](sql::Session&, const std::vector<QVariant>&) -> QVariant { return 1; }, 2, false});
}

}  // namespace arven::server::detail
