#pragma once
// The port file PORT.INI (old unit U_PortaImpressao7): one line "[PORTA] " +
// the port chosen last, no line end, Windows-1252. It lives in the
// workstation's settings folder (os::settingsFolder(): beside the settings
// file that maps the port names to devices), readable by the owner only; the
// working folder is no place for it, as whoever can write there could point
// the graphics upload at any file.
#include <QString>
#include <optional>

namespace arven::labels {

// PORT.INI of the settings folder.
QString portFilePath();

// PORT.INI of the process's working folder, where the port file used to be.
QString workingFolderPortFilePath();

// The port read from the file: its first line without the first seven
// characters, trimmed (empty for a shorter line); nothing when the file is
// missing. Without a port file in the settings folder, a PORT.INI of the
// working folder is read instead, once: when it is the user's own and
// nobody else may write it, its port is copied to the settings folder
// (read from there from then on); either way a warning says what happened.
std::optional<QString> readPortFile();

// Replaces the file with "[PORTA] " + port, created with mode 0600 (and its
// folder with 0700). Raises Exception with the input/output error when the
// file cannot be written.
void writePortFile(const QString& port);

}  // namespace arven::labels
