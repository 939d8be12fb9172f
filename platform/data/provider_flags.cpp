/*
 * Sets the provider flags of a query's fields, as afterOpen does before openData copies them.
 * SetFlagKey replaces a key field's flags, while SetFlagField overwrites the flags of each named
 * field that exists.
 */
#include "platform/data/provider_flags.h"

namespace arven::data {

void SetFlagKey(Query& dataSet, const QStringList& keys)
{
    for (Field& f : dataSet.fields()) {
        if (keys.contains(f.fieldName(), Qt::CaseSensitive))
            f.setProviderFlags(pfInUpdate | pfInWhere | pfInKey);
        else
            f.setProviderFlags(f.providerFlags() & ~ProviderFlags(pfInWhere));
    }
}

void SetFlagField(Query& dataSet, const QStringList& fields, ProviderFlags flags)
{
    for (const QString& name : fields) {
        if (Field* f = dataSet.findField(name)) {
            f->setProviderFlags(flags);
            f->setRequired(false);
        }
    }
}

}  // namespace arven::data
