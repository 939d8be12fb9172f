#pragma once
// The library's life: what happens at load, the four entry points and what
// LibExit releases, as plain C++ so tests can drive them without dlopen.
#include <QByteArray>

namespace arven::library {

// The load-time routine: the application object when the host has none, the
// connection module (library-wide reference Global_Library).
void load();
bool loaded();

void DBSyncXE(const QByteArray& params);
void SetEmpresa(double codigo_empresa);
void Ex_F_ManutencaoBrincos(bool modal);
void LibExit();

}  // namespace arven::library
