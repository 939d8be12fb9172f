// The four entry points of libarven_brincos.so and its load-time routine.
// These are the only symbols the library exports.
#include "library/arven_brincos.h"
#include "library/library_main.h"

#define ARVEN_EXPORT __attribute__((visibility("default")))

namespace {
// Runs when the library is loaded into the host.
__attribute__((constructor)) void libraryLoaded() { arven::library::load(); }
}  // namespace

extern "C" {

ARVEN_EXPORT void DBSyncXE(std::uint32_t, std::uint32_t, const char* params)
{
    arven::library::DBSyncXE(QByteArray(params ? params : ""));
}

ARVEN_EXPORT void SetEmpresa(double codigo_empresa) { arven::library::SetEmpresa(codigo_empresa); }

ARVEN_EXPORT void Ex_F_ManutencaoBrincos(std::uint32_t, std::uint8_t modal)
{
    arven::library::Ex_F_ManutencaoBrincos(modal != 0);
}

ARVEN_EXPORT void LibExit() { arven::library::LibExit(); }
}
