#pragma once
// The port file PORT.INI in the working folder (old unit U_PortaImpressao7):
// one line "[PORTA] " + the port chosen last, no line end, Windows-1252.
#include <QString>
#include <optional>

namespace arven::labels {

// ./PORT.INI of the process's working folder.
QString portFilePath();

// The port read from the file: its first line without the first seven
// characters, trimmed (empty for a shorter line); nothing when the file is
// missing.
std::optional<QString> readPortFile();

// Replaces the file with "[PORTA] " + port. Raises Exception with the
// input/output error when the file cannot be written.
void writePortFile(const QString& port);

}  // namespace arven::labels
