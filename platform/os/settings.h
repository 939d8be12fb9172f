#pragma once
// The library's settings file: name=value lines, one a line, readable by the
// owner only. It lives at $ARVEN_SETTINGS when that is set, otherwise at
// ${XDG_CONFIG_HOME:-~/.config}/arven/arven_brincos.conf. The role password
// (setting "role_password") is kept here and nowhere else in the clear.
#include <QHash>
#include <QString>
#include <optional>

namespace arven::os {

inline constexpr const char* kRolePasswordSetting = "role_password";

QString settingsFilePath();

// The workstation's settings folder: the folder of the settings file, where
// the other files the library keeps for the user go (the port file).
QString settingsFolder();

// Creates `folder` and any missing parent, readable by the owner only (an
// existing folder keeps its mode). False when it cannot be made.
bool makePrivateFolder(const QString& folder);

// The value of one setting, or nothing when the file or the name is absent.
std::optional<QString> readSetting(const QString& name, const QString& path = settingsFilePath());

// Sets one setting, keeping the others; creates the file (mode 0600) and its
// folder (mode 0700) when needed. Raises Exception when the file cannot be written.
void writeSetting(const QString& name, const QString& value, const QString& path = settingsFilePath());

// The role password as the library uses it after connecting.
std::optional<QString> readRolePassword();

}  // namespace arven::os
