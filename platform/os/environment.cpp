/*
 * Holds a process-wide pointer to the environment service; setEnvironment swaps in a test double
 * and returns null when the real instance was in place.
 */
#include "platform/os/environment.h"

#include <QSysInfo>
#include <QtGlobal>

namespace arven::os {

namespace {
const Environment kReal;
const Environment* current = &kReal;
}  // namespace

QString Environment::variable(const QString& name) const
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

QString Environment::computerName() const
{
    // The short name, as a workstation reports itself on the network.
    QString host = QSysInfo::machineHostName();
    // Keeps only the part before the first dot, so 'ws12.plant.local' gives 'ws12'; a name
    // starting with a dot is kept whole.
    const int dot = host.indexOf(QLatin1Char('.'));
    return dot > 0 ? host.left(dot) : host;
}

const Environment& environment() { return *current; }

const Environment* setEnvironment(const Environment* env)
{
    const Environment* old = current == &kReal ? nullptr : current;
    current = env ? env : &kReal;
    return old;
}

}  // namespace arven::os
