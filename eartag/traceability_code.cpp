/*
 * Fills a TSiglaRastreabilidade: setDefaults makes each code stand for itself, then assign
 * replaces one field for each row whose code matches one of the three exactly.
 */
#include "eartag/traceability_code.h"

namespace arven {

void TSiglaRastreabilidade::setDefaults()
{
    NR = QStringLiteral("NR");
    SB = QStringLiteral("SB");
    SB_EX = QStringLiteral("SB-EX");
}

bool TSiglaRastreabilidade::assign(const QString& sigla, const QString& identificacao)
{
    if (sigla == QLatin1String("NR")) NR = identificacao;
    else if (sigla == QLatin1String("SB")) SB = identificacao;
    else if (sigla == QLatin1String("SB-EX")) SB_EX = identificacao;
    else return false;
    return true;
}

}  // namespace arven
