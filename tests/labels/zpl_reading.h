#pragma once
// What a printer makes of label bytes, for tests: the commands it runs, in
// order, and the text each field prints (its ^FD / ^FV data with the ^FH
// escapes decoded), read with the preview's command splitter.
#include "zpl/zpl_commands.h"

#include <QStringList>

namespace arven::labels_testing {

// "^XA", "^FO", "~JR"...: each command's prefix and code.
inline QStringList commandCodes(const QByteArray& zpl)
{
    QStringList out;
    for (const labels::zpl::Command& c : labels::zpl::splitCommands(zpl))
        out << QLatin1Char(c.prefix) + QString::fromLatin1(c.code);
    return out;
}

// The codes without any ^FH: a layout's own commands, whichever fields
// gained a ^FH for their values.
inline QStringList codesWithoutFH(const QByteArray& zpl)
{
    QStringList out = commandCodes(zpl);
    out.removeAll(QStringLiteral("^FH"));
    return out;
}

// Each field's printed text, in order, as UTF-8.
inline QStringList printedFields(const QByteArray& zpl)
{
    QStringList out;
    QByteArray data;
    bool hasData = false;
    char indicator = 0;
    auto finish = [&] {
        if (hasData) out << QString::fromUtf8(data);
        data.clear();
        hasData = false;
        indicator = 0;
    };
    for (const labels::zpl::Command& c : labels::zpl::splitCommands(zpl)) {
        if (c.is('^', "FS") || c.is('^', "XA") || c.is('^', "XZ")) finish();
        else if (c.is('^', "FH")) indicator = c.params.isEmpty() ? '_' : c.params[0];
        else if (c.is('^', "FD") || c.is('^', "FV")) {
            hasData = true;
            for (qsizetype i = 0; i < c.params.size(); ++i) {
                bool ok = false;
                const bool escape = indicator && c.params[i] == indicator && i + 2 < c.params.size();
                const int byte = escape ? c.params.mid(i + 1, 2).toInt(&ok, 16) : 0;
                if (ok) {
                    data += static_cast<char>(byte);
                    i += 2;
                } else {
                    data += c.params[i];
                }
            }
        }
    }
    finish();
    return out;
}

}  // namespace arven::labels_testing
