#pragma once
// What the operator reads when the database goes away or is held by another
// station: the notices a connection passes on while it works (DriverNotice)
// and the errors of the actions they cut short. The Oracle numbers come
// first, as in every database error, for code that tells errors apart.
#include <QString>

namespace arven::data {

// Told once when a server connection is found lost.
inline QString connectionLostNotice()
{
    return QStringLiteral("A conexão com o servidor foi perdida e está sendo restabelecida.\n"
                          "A operação em andamento não foi concluída: confira os dados e repita-a.");
}

// The error of an action that was running when the connection was lost.
inline QString connectionLostError(const QString& detail = {})
{
    QString text = QStringLiteral("ORA-03113: a conexão com o servidor foi perdida; a operação não foi concluída.");
    if (!detail.isEmpty()) text += QStringLiteral("\n(") + detail + QLatin1Char(')');
    return text;
}

// The error of a COMMIT whose answer never came: the server may have stored
// the work or not, and only looking tells.
inline QString connectionLostDuringCommitError(const QString& detail = {})
{
    QString text = QStringLiteral("ORA-03113: a conexão com o servidor foi perdida durante a gravação; "
                                  "não foi possível confirmar se a operação foi gravada. Confira os dados antes de repeti-la.");
    if (!detail.isEmpty()) text += QStringLiteral("\n(") + detail + QLatin1Char(')');
    return text;
}

// The error of an action when the connection could not be made again.
inline QString reconnectFailedError(const QString& detail)
{
    return QStringLiteral("ORA-03114: sem conexão com o servidor; não foi possível restabelecê-la. "
                          "A operação não foi concluída; tente novamente em instantes.\n(")
        + detail + QLatin1Char(')');
}

// The error of a COMMIT the server answered with a rollback.
inline QString commitRolledBackError()
{
    return QStringLiteral("ORA-02091: a transação foi desfeita pelo servidor; a operação não foi gravada.");
}

// Told once per wait when another station holds the database file.
inline QString waitingForLockNotice()
{
    return QStringLiteral("Outra estação está gravando no banco de dados. Aguardando a liberação...");
}

// The error of an action that waited past the limit for the database file.
inline QString lockWaitGivenUpError(int seconds)
{
    return QStringLiteral("ORA-00054: o banco de dados continua bloqueado por outra estação após %1 segundos de espera; "
                          "a operação não foi concluída. Tente novamente.")
        .arg(seconds);
}

}  // namespace arven::data
