#include "session/session_setup.h"

#include "platform/data/query.h"

namespace arven {

void setUpSession(data::Connection& c, const QString& rolePassword)
{
    data::Query q(&c, QStringLiteral("Q_AfterConnect"));
    q.setSQL(QStringLiteral("SET ROLE ARVEN_USER IDENTIFIED BY ") + rolePassword);
    q.execSQL();
    q.setSQL(QStringLiteral("BEGIN ARVEN.SET_NLS_PARAMETERS; END;"));
    q.execSQL();

    // The company comes as text in the connection's free parameter; anything
    // that is not a number means company 0.
    bool ok = false;
    double empresa = c.params().value(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
    if (!ok) empresa = 0;
    q.setSQL(QStringLiteral("BEGIN ARVEN.PKG_ARVEN.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSQL();
}

}  // namespace arven
