/*
 * Turns the host's argument list into a HostOptions value. Each known option sets its field, or
 * sets the error text when its value is missing or out of range. An unknown option also sets the
 * error, and the first error ends the scan. hostUsage gives the text that is printed beside such
 * an error.
 */
#include "host/host_options.h"

namespace arven::host {

HostOptions parseHostOptions(const QStringList& args)
{
    HostOptions o;
    // Starts at 1 because args[0] is the program name, as main builds args from argv.
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // next takes the following argument as this option's value and moves i past it. At the end
        // of the list it records the error and returns false, so the field stays untouched; for
        // example, --params as the last argument gives "--params needs a value".
        auto next = [&](QString& out) {
            if (i + 1 >= args.size()) { o.error = a + QStringLiteral(" needs a value"); return false; }
            out = args[++i];
            return true;
        };
        QString v;
        // The result of next is ignored for plain text values; an error it sets still stops the
        // loop below.
        if (a == QLatin1String("--params")) { next(o.paramsFile); }
        else if (a == QLatin1String("--company")) {
            if (next(v)) {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (ok) o.company = d; else o.error = QStringLiteral("--company needs a number");
            }
        }
        else if (a == QLatin1String("--modeless")) o.modeless = true;
        else if (a == QLatin1String("--demo")) o.demo = true;
        else if (a == QLatin1String("--offscreen")) o.offscreen = true;
        else if (a == QLatin1String("--screenshot")) next(o.screenshot);
        else if (a == QLatin1String("--dump")) o.dump = true;
        else if (a == QLatin1String("--dump-detail")) {
            if (next(v)) {
                bool ok = false;
                const int n = v.toInt(&ok);
                // Zero and negatives are refused because lots count from 1, and 0 in dumpDetail
                // means no detail window is opened.
                if (ok && n >= 1) o.dumpDetail = n; else o.error = QStringLiteral("--dump-detail needs a lot number from 1");
            }
        }
        else if (a == QLatin1String("--script")) next(o.script);
        else if (a == QLatin1String("--script-wait")) {
            if (next(v)) {
                bool ok = false;
                const double seconds = v.toDouble(&ok);
                // Up to an hour: a longer wait is a script nobody watches.
                if (ok && seconds > 0 && seconds <= 3600) o.scriptWait = seconds;
                else o.error = QStringLiteral("--script-wait needs seconds, more than 0 and at most 3600");
            }
        }
        else o.error = QStringLiteral("unknown option ") + a;
        // Stopping at the first error keeps a later option from replacing its message.
        if (!o.error.isEmpty()) break;
    }
    // This check runs only when no other error was found; --demo alone satisfies it.
    if (o.error.isEmpty() && !o.demo && o.paramsFile.isEmpty())
        o.error = QStringLiteral("give --params FILE or --demo");
    return o;
}

QString hostUsage()
{
    return QStringLiteral(
        "usage: arven-host (--params FILE | --demo) [--company N] [--modeless]\n"
        "                  [--offscreen] [--screenshot FILE.png] [--dump] [--script FILE]\n"
        "                  [--dump-detail N] [--script-wait SECONDS]\n"
        "--dump-detail N opens the detail window of the day's N-th lot, prints it\n"
        "(and/or saves --screenshot of it) and exits.\n"
        "--script-wait SECONDS: how long a script waits when nothing happens before it\n"
        "stops with an error (default 5).\n");
}

}  // namespace arven::host
