#pragma once
// arven-admin: a plant's logins from the command line.
//
//   arven-admin DATABASE [--user U] login add NAME --company 1,2 [--read-only]
//                                          [--no-insert] [--no-update] [--no-delete]
//   arven-admin DATABASE [--user U] login password NAME
//   arven-admin DATABASE [--user U] login companies NAME 1,2
//   arven-admin DATABASE [--user U] login drop NAME
//   arven-admin DATABASE [--user U] login list
//
// DATABASE is a plant file or a PostgreSQL address as the plant's owner.
// Passwords come from the PasswordSource, never from the arguments.
#include "tools/arven-admin/password_prompt.h"

#include <QStringList>
#include <QTextStream>

namespace arven::tools {

// The usage text.
QString adminUsage();

// Runs one command. Returns the exit status: 0 done, 1 refused or failed
// (the reason on `err`), 2 a malformed command line (the usage on `err`).
int runAdmin(const QStringList& args, PasswordSource& passwords, QTextStream& out, QTextStream& err);

}  // namespace arven::tools
