// A login's rights on the embedded file, checked by the library before every
// write (the file has no accounts of its own; on a server the server checks
// the same). The driver asks these rules about each statement as it is
// prepared, whoever sends it: a window, a script's statement or block, or
// one of our routines running for the login. Read once at login:
//  - the login's NO_INSERT / NO_UPDATE / NO_DELETE (ARVEN.LOGIN_ACCOUNT)
//    refuse those writes on the plant's tables; with all three the login
//    only reads;
//  - its employee flags (the first ARVEN_RH.FUNCIONARIO row of the login,
//    the row the lot list reads): PERMITE_IMP_ETQ_MAN_BRINCO <> 0 for the
//    print marks (the label columns of a record, the layouts' and graphics'
//    print log), PERMITE_REORGANIZAR_SEQ_ABATE = 1 for a record's place in
//    the slaughter sequence and its history, VISUALIZA_RASTREABILIDADE = 1
//    for every other write;
//  - its permitted companies (ARVEN.LOGIN_COMPANY): a row of another
//    company cannot be written, before or after the change (temporary
//    triggers of the connection on the tables that carry a company).
// Never for a login: changing the schema, the routines' catalogue (ORA$...),
// the logins, their companies, the employees or the role's password;
// attaching another file; setting a PRAGMA; reading the password hashes
// (ARVEN.LOGIN_ACCOUNT and ARVEN.ROLE_PASSWORD are read by our own routines
// only: the login check, GET_NO_*, SET ROLE). Writes of the schema's own
// triggers and of the session's temporary tables (ARVEN.CLAUSULA_IN) are
// not the login's to check. A tool that opens the file without a login
// (the plant's creator, arven-admin) is not limited.
#include "platform/data/value.h"
#include "platform/server/rights_messages.h"
#include "platform/server/routines.h"

#include <QSet>

namespace arven::server::detail {

namespace {

using sql::AccessRequest;

QString msg(const char* text) { return QString::fromUtf8(text); }

bool isCredentials(const QString& table)
{
    return table == QLatin1String("ARVEN.LOGIN_ACCOUNT") || table == QLatin1String("ARVEN.ROLE_PASSWORD");
}

// What only the owner changes.
bool isOwners(const QString& table)
{
    return isCredentials(table) || table == QLatin1String("ARVEN.LOGIN_COMPANY")
        || table == QLatin1String("ARVEN_RH.FUNCIONARIO") || table.startsWith(QLatin1String("ORA$"))
        || table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

// Tables of the engine that show the file's raw pages.
bool isRawPages(const QString& table)
{
    return table.compare(QLatin1String("sqlite_dbpage"), Qt::CaseInsensitive) == 0
        || table.compare(QLatin1String("dbstat"), Qt::CaseInsensitive) == 0;
}

const QString kRecords = QStringLiteral("ARVEN_PEC.REGISTRO_ABATE");

bool isPrintMark(const QString& column)
{
    static const QSet<QString> marks = {
        QStringLiteral("IMPRIMIU"),          QStringLiteral("PROCEDENCIA_IMPRESSAO"),
        QStringLiteral("PROCEDENCIA_IMPRESSAO_B"), QStringLiteral("SEGUNDA_VIA"),
        QStringLiteral("USUARIO_SEGUNDA_VIA"), QStringLiteral("PROCEDENCIA_IMP_SEGUNDA_VIA"),
        QStringLiteral("PROCEDENCIA_IMP_SEGUNDA_VIA_B"), QStringLiteral("DATA_IMP_SEGUNDA_VIA")};
    return marks.contains(column.toUpper());
}

bool isPrintLog(const QString& table)
{
    return table == QLatin1String("ARVEN_VEN.LAYOUT_EXP") || table == QLatin1String("ARVEN_PCP.ARQUIVOS_GRF_IMPRESSAO");
}

// The tables that carry a company, each with the expression (SQLite, on the
// row as NEW or OLD) that gives the row's company.
struct CompanyOfRow {
    const char* table;
    const char* company;  // %1: NEW or OLD
};

const CompanyOfRow kCompanyRows[] = {
    {"ARVEN_PEC.REGISTRO_ABATE", "%1.CODIGO_EMPRESA"},
    {"ARVEN_PEC.HISTORICO_ANOMALIA",
     "(SELECT CODIGO_EMPRESA FROM main.\"ARVEN_PEC.REGISTRO_ABATE\" WHERE ID_REGISTRO_ABATE = %1.ID_REGISTRO_ABATE)"},
    {"ARVEN_PEC.REGISTRO_ABATE_OCORRENCIA",
     "(SELECT CODIGO_EMPRESA FROM main.\"ARVEN_PEC.REGISTRO_ABATE\" WHERE ID_REGISTRO_ABATE = %1.ID_REGISTRO_ABATE)"},
    {"ARVEN_PEC.HISTORICO_SEQ_REGISTRO_ABATE",
     "(SELECT CODIGO_EMPRESA FROM main.\"ARVEN_PEC.REGISTRO_ABATE\" WHERE ID_REGISTRO_ABATE = %1.ID_REGISTRO_ABATE)"},
    {"ARVEN_PEC.CARCACA_PESAGEM",
     "(SELECT CODIGO_EMPRESA FROM main.\"ARVEN_PEC.REGISTRO_ABATE\" WHERE ID_REGISTRO_ABATE = %1.ID_REGISTRO_ABATE)"},
    {"ARVEN_PEC.LOTE_ABATE",
     "(SELECT CODIGO_EMPRESA FROM main.\"ARVEN_PEC.ORDEM_COMPRA_GADO\" WHERE ID_ORDEM_COMPRA_GADO = %1.ID_ORDEM_COMPRA_GADO)"},
    {"ARVEN_PEC.LOTE_ABATE_CURRAL",
     "(SELECT O.CODIGO_EMPRESA FROM main.\"ARVEN_PEC.LOTE_ABATE\" L JOIN main.\"ARVEN_PEC.ORDEM_COMPRA_GADO\" O"
     " ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO WHERE L.ID_LOTE_ABATE = %1.ID_LOTE_ABATE)"},
    {"ARVEN_PEC.ORDEM_COMPRA_GADO", "%1.CODIGO_EMPRESA"},
    {"ARVEN_PEC.GTA", "%1.CODIGO_EMPRESA"},
    {"ARVEN_PEC.DIA", "(SELECT CODIGO_EMPRESA FROM main.\"ARVEN_PEC.GTA\" WHERE ID_GTA = %1.ID_GTA)"},
    {"ARVEN_PEC.HISTORICO_ANOMALIA_GTA", "(SELECT CODIGO_EMPRESA FROM main.\"ARVEN_PEC.GTA\" WHERE ID_GTA = %1.ID_GTA)"},
    {"ARVEN_PEC.HISTORICO_ANOMALIA_DIA",
     "(SELECT G.CODIGO_EMPRESA FROM main.\"ARVEN_PEC.DIA\" D JOIN main.\"ARVEN_PEC.GTA\" G ON G.ID_GTA = D.ID_GTA"
     " WHERE D.ID_DIA = %1.ID_DIA)"},
};

class FileRights : public sql::AccessRules {
public:
    bool noInsert = true, noUpdate = true, noDelete = true;
    bool editing = false, reorganising = false, printing = false;
    QSet<qint64> companies;

    QString check(const AccessRequest& r) const override
    {
        switch (r.kind) {
        case AccessRequest::Read:
            if (isCredentials(r.table) && !r.routine) return msg(rights::kInsufficientPrivileges);
            if (isRawPages(r.table)) return msg(rights::kInsufficientPrivileges);
            return {};
        case AccessRequest::Function:
            return {};
        case AccessRequest::Pragma:
            return r.setsValue ? msg(rights::kInsufficientPrivileges) : QString();
        case AccessRequest::Insert:
        case AccessRequest::Update:
        case AccessRequest::Delete:
            return checkWrite(r);
        default:  // the schema, ATTACH, anything else
            return msg(rights::kInsufficientPrivileges);
        }
    }

    QStringList sessionStatements() const override
    {
        QStringList out;
        int n = 0;
        for (const CompanyOfRow& row : kCompanyRows) {
            const QString on = QStringLiteral("main.\"%1\"").arg(QLatin1String(row.table));
            const QString newCompany = QString::fromLatin1(row.company).arg(QLatin1String("NEW"));
            const QString oldCompany = QString::fromLatin1(row.company).arg(QLatin1String("OLD"));
            const struct { const char* event; QString args; } events[] = {
                {"INSERT", newCompany}, {"UPDATE", oldCompany + QStringLiteral(", ") + newCompany}, {"DELETE", oldCompany}};
            for (const auto& e : events)
                out << QStringLiteral("CREATE TEMP TRIGGER \"ORA$ROW_RIGHTS_%1\" BEFORE %2 ON %3 BEGIN SELECT \"ORA$ROW_RIGHTS\"(%4); END")
                           .arg(++n)
                           .arg(QLatin1String(e.event), on, e.args);
        }
        return out;
    }

    // Every argument is a company the row belongs to, before or after the change.
    QString rowCheck(const std::vector<QVariant>& args) const override
    {
        for (const QVariant& company : args) {
            if (data::isNull(company)) continue;  // no company: the constraints refuse such a row
            const qint64 code = data::valueToInteger(company);
            if (!companies.contains(code))
                return QString::fromUtf8(rights::kCompanyNotPermitted).arg(data::formatGeneral(data::valueToFloat(company)));
        }
        return {};
    }

private:
    QString checkWrite(const AccessRequest& r) const
    {
        if (r.temporary || r.trigger) return {};
        if (isOwners(r.table)) return msg(rights::kInsufficientPrivileges);
        if (r.kind == AccessRequest::Insert && noInsert) return msg(rights::kNoInsert);
        if (r.kind == AccessRequest::Update && noUpdate) return msg(rights::kNoUpdate);
        if (r.kind == AccessRequest::Delete && noDelete) return msg(rights::kNoDelete);
        if (r.table == kRecords && r.kind == AccessRequest::Update) {
            if (isPrintMark(r.column)) return printing ? QString() : msg(rights::kNoPrinting);
            if (r.column.compare(QLatin1String("SEQUENCIA_ABATE"), Qt::CaseInsensitive) == 0)
                return reorganising ? QString() : msg(rights::kNoReorganising);
        }
        if (r.table == QLatin1String("ARVEN_PEC.HISTORICO_SEQ_REGISTRO_ABATE"))
            return reorganising ? QString() : msg(rights::kNoReorganising);
        if (isPrintLog(r.table)) return printing ? QString() : msg(rights::kNoPrinting);
        return editing ? QString() : msg(rights::kNoEditing);
    }
};

std::shared_ptr<const sql::AccessRules> fileRights(sql::Session& s, const data::ConnectionParams&)
{
    auto rules = std::make_shared<FileRights>();
    const data::Params login = data::paramsOf({{"USERNAME", s.user()}});
    const sql::ResultSet account =
        s.query(QStringLiteral("SELECT NO_INSERT, NO_UPDATE, NO_DELETE FROM ARVEN.LOGIN_ACCOUNT WHERE USERNAME = :USERNAME"), login);
    if (!account.rows.empty()) {
        const sql::Row& a = account.rows.front();
        auto on = [](const QVariant& v) { return !data::isNull(v) && data::valueToInteger(v) == 1; };
        rules->noInsert = on(a[0]);
        rules->noUpdate = on(a[1]);
        rules->noDelete = on(a[2]);
    }
    const sql::ResultSet flags = s.query(
        QStringLiteral("SELECT VISUALIZA_RASTREABILIDADE, PERMITE_IMP_ETQ_MAN_BRINCO, PERMITE_REORGANIZAR_SEQ_ABATE "
                       "FROM ARVEN_RH.FUNCIONARIO WHERE USERNAME = :USERNAME"),
        login);
    if (!flags.rows.empty()) {
        const sql::Row& f = flags.rows.front();
        rules->editing = !data::isNull(f[0]) && data::valueToInteger(f[0]) == 1;
        rules->printing = !data::isNull(f[1]) && data::valueToInteger(f[1]) != 0;
        rules->reorganising = !data::isNull(f[2]) && data::valueToInteger(f[2]) == 1;
    }
    const sql::ResultSet companies =
        s.query(QStringLiteral("SELECT CODIGO_EMPRESA FROM ARVEN.LOGIN_COMPANY WHERE USERNAME = :USERNAME"), login);
    for (const sql::Row& c : companies.rows) rules->companies.insert(data::valueToInteger(c[0]));
    return rules;
}

}  // namespace

void registerFileRights(sql::Extensions& ext) { ext.setAccessRules(fileRights); }

}  // namespace arven::server::detail
