#pragma once
// The four entry points of libarven_brincos.so, as the suite's host calls
// them, in this order: DBSyncXE once; SetEmpresa whenever the working company
// changes; Ex_F_ManutencaoBrincos each time the window is wanted; LibExit once
// before unloading.
//
// Errors: the entry points catch nothing. A failure (a refused login, a
// failed company call, an unreadable server clock) leaves the entry point as
// a C++ exception derived from std::exception (arven::EDatabaseError carries
// the server's message in what()), so the host must be C++ and built with the
// same C++ runtime. The Boolean is one byte, nonzero for a modal window.
#include <cstdint>

extern "C" {

// Opens the database session. The first two arguments are ignored; `params`
// is the zero-terminated connection text ("SERVER NAME=", "USER NAME=",
// "PASSWORD=", "DEFAULT COMPANY=" lines, Windows-1252).
void DBSyncXE(std::uint32_t reserved1, std::uint32_t reserved2, const char* params);
// Makes `codigo_empresa` the working company of the open session.
void SetEmpresa(double codigo_empresa);
// Opens "Consulta de Rastreabilidade"; the first argument is ignored.
void Ex_F_ManutencaoBrincos(std::uint32_t reserved, std::uint8_t modal);
// Releases the library's global objects; no entry point may be called after it.
void LibExit();

using DBSyncXE_t = void (*)(std::uint32_t, std::uint32_t, const char*);
using SetEmpresa_t = void (*)(double);
using Ex_F_ManutencaoBrincos_t = void (*)(std::uint32_t, std::uint8_t);
using LibExit_t = void (*)();
}
