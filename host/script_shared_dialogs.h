#pragma once
// The `open global STATEMENT` and `open multi STATEMENT` commands: the
// library's two shared search dialogs opened over a statement as another
// module of the suite opens them (see library/shared_dialogs.h). The
// following commands act on the dialog; when it closes the command prints
// what it returned.
#include <QString>
#include <QTextStream>

namespace arven::host {

// `kind` is "global" or "multi". Prints "returned: VALUE", one such line
// per returned text for multi, or "returned: (null)" when cancelled.
void openSharedDialog(const QString& kind, const QString& statement, QTextStream& out);

}  // namespace arven::host
