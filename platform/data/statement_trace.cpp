/*
 * Masks the secret after IDENTIFIED BY in a statement's text and keeps the phrase itself.
 */
#include "platform/data/statement_trace.h"

#include <QRegularExpression>

namespace arven::data {

QString redactSecrets(const QString& text)
{
    // Group 1 keeps the keyword phrase with its spacing; group 2 is a double-quoted secret or the
    // next run of non-space characters.
    static const QRegularExpression identified(
        QStringLiteral(R"((\bIDENTIFIED\s+BY\s+)("[^"]*"|\S+))"),
        QRegularExpression::CaseInsensitiveOption);
    // Texts without the keyword skip the regular expression pass.
    if (!text.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive)) return text;
    QString out = text;
    out.replace(identified, QStringLiteral("\\1***"));
    return out;
}

}  // namespace arven::data
