#pragma once
// The statement trace: every statement the connection runs, as sent and as
// translated, with its bound values and the rows it changed. Tests and
// benchmarks read it; secrets (role passwords) never reach it.
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

namespace arven::data {

struct TraceEntry {
    QString original;
    QString translated;
    std::vector<std::pair<QString, QVariant>> bound;
    qint64 rowsAffected = 0;
    bool failed = false;
    QString error;
};

using TraceHook = std::function<void(const TraceEntry&)>;

// Hides the secret of "... IDENTIFIED BY <secret>" forms.
QString redactSecrets(const QString& text);

}  // namespace arven::data
