#pragma once
// The library's life: what happens at load, the four entry points and what
// LibExit releases, as plain C++ so tests can drive them without dlopen.
#include <QByteArray>

namespace arven::library {

// The load-time routine: the application object when the host has none, then
// the library-wide objects in their order: the connection module
// (Global_Library), the global search dialog (F_PesquisaGlobal7) and the
// multi-select search dialog (F_PesquisaGlobal7Report). LibExit releases the
// two dialogs, in that order, before the connection module.
void load();
bool loaded();

void DBSyncXE(const QByteArray& params);
void SetEmpresa(double codigo_empresa);
void Ex_F_ManutencaoBrincos(bool modal);
void LibExit();

}  // namespace arven::library
