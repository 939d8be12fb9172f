#include "search/search_predicate.h"

#include "platform/data/errors.h"

namespace arven {

QStringList searchOperators()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QString quotedLiteral(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString quotedIdentifier(const QString& name)
{
    QString out = name;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString Predicado(const QString& operador, const QString& valor)
{
    const QString v = valor.trimmed();
    const QString pct = QStringLiteral("%");
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + quotedLiteral(pct + v + pct) + QLatin1Char(' ');
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + quotedLiteral(v + pct) + QLatin1Char(' ');
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + quotedLiteral(pct + v) + QLatin1Char(' ');
    // The item goes into the text as it is, so only the list's own items pass.
    static const QStringList comparisons{QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral("<="),
                                         QStringLiteral(">"),  QStringLiteral(">="), QStringLiteral("<>")};
    if (!comparisons.contains(operador))
        throw Exception(QStringLiteral("Operador inválido: ") + operador);
    return operador + QLatin1Char(' ') + quotedLiteral(v) + QLatin1Char(' ');
}

}  // namespace arven
