#pragma once
// TSiglaRastreabilidade: the identification texts a slaughter destination
// uses in place of an ear tag for the traceability codes "NR", "SB" and
// "SB-EX" (in this field order: NR, SB_EX, SB).
#include <QString>
#include <utility>
#include <vector>

namespace arven {

struct TSiglaRastreabilidade {
    QString NR;
    QString SB_EX;
    QString SB;

    // A destination that defines none of the codes uses the codes themselves.
    void setDefaults();
    // One row of the destination's list (code, identification text). Codes
    // other than the three are ignored; returns whether the code was known.
    bool assign(const QString& sigla, const QString& identificacao);
};

}  // namespace arven
