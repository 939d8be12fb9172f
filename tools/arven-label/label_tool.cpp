// arven-label: ZPL files and stored layouts drawn to PNG files.
#include "tools/arven-label/label_tool.h"

#include "labels/layout_graphics.h"
#include "labels/zpl_layout.h"
#include "zpl/zpl_limits.h"
#include "zpl/zpl_object_store.h"
#include "zpl/zpl_render.h"
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/os/settings.h"
#include "platform/server/suite_session.h"
#include "session/connection_text.h"
#include "session/session_setup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <optional>

namespace arven::tools {

namespace {

// Returns 2 so that callers can return it directly as the exit status.
int usage(QTextStream& err)
{
    err << "usage: arven-label render FILE.zpl... [--dpi 203|300|600] -o OUT.png\n"
           "       arven-label layout DBPARAMS ID [--param NAME[:TYPE]=VALUE ...] [--dpi 203|300|600] -o DIR\n"
           "TYPE is text (default), number or date (dd/mm/yyyy or yyyy-mm-dd).\n";
    return 2;
}

// The fastest zlib level: a label is mostly blank and compresses well at
// any level, and a page of the largest size is written in a fraction of
// the default level's time.
constexpr int kPngQuality = 80;

// Only these three resolutions are accepted; any other value, including 0 from a non-numeric
// `--dpi`, fails.
bool validDpi(int dpi) { return dpi == 203 || dpi == 300 || dpi == 600; }

// 203 gives "1" and 300 gives "2"; any other value gives "3". It is only called with a resolution
// that passed `validDpi`.
QString codeForDpi(int dpi) { return dpi == 203 ? QStringLiteral("1") : dpi == 300 ? QStringLiteral("2") : QStringLiteral("3"); }

// One line per written PNG, followed by each unknown ZPL command and each element that could not
// be drawn.
void report(QTextStream& out, const QString& file, const labels::ZplLabelImage& page, int dpi)
{
    out << file << ": " << page.image.width() << " x " << page.image.height() << " dots, " << dpi << " dpi\n";
    for (const QString& u : page.unknownCommands) out << "  unknown command: " << u << "\n";
    for (const QString& p : page.problems) out << "  not drawn: " << p << "\n";
}

// OUT.png, OUT-2.png, ...
QString pageFile(const QString& out, size_t index)
{
    // The first page keeps the name as given. Index 1 on "out/label.png" gives "out/label-2.png",
    // and on "x.tar.png" it gives "x.tar-2.png", because only the last suffix is split off.
    if (index == 0) return out;
    const QFileInfo fi(out);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral("-%1.").arg(index + 1) + fi.suffix());
}

// "WEIGHT:number=1,5" gives WEIGHT as a Float of 1.5, and "DAY:date=2024-01-31" gives midnight of
// that day. A missing '=', or '=' in first place, refuses the text, as does an unknown type or an
// unparseable value. A ':' in first place is not taken as a type separator and stays part of the
// name.
std::optional<TParametrosEtiqueta> parseParam(const QString& text)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0) return std::nullopt;
    QString name = text.left(eq);
    const QString value = text.mid(eq + 1);
    QString type = QStringLiteral("text");
    if (const qsizetype colon = name.indexOf(QLatin1Char(':')); colon > 0) {
        type = name.mid(colon + 1).toLower();
        name = name.left(colon);
    }
    if (type == QLatin1String("text")) return TParametrosEtiqueta{name, value, data::FieldType::String};
    if (type == QLatin1String("number")) {
        bool ok = false;
        const double v = QString(value).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok) return std::nullopt;
        return TParametrosEtiqueta{name, v, data::FieldType::Float};
    }
    if (type == QLatin1String("date")) {
        QDate d = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid()) d = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid()) return std::nullopt;
        return TParametrosEtiqueta{name, QDateTime(d, QTime(0, 0)), data::FieldType::DateTime};
    }
    return std::nullopt;
}

// A later "-o" or "--dpi" overrides an earlier one. Either option given as the last argument falls
// through to the usage text, because it starts with '-'.
int render(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QStringList files;
    QString output;
    int dpi = 203;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if ((a == QLatin1String("-o") || a == QLatin1String("--dpi")) && i + 1 < args.size()) {
            if (a == QLatin1String("-o")) output = args[++i];
            else dpi = args[++i].toInt();
        } else if (!a.startsWith(QLatin1Char('-'))) {
            files << a;
        } else {
            return usage(err);
        }
    }
    if (files.isEmpty() || output.isEmpty() || !validDpi(dpi)) return usage(err);
    // The files reach one printer in order: graphics a first file downloads
    // are in memory for the labels of the next.
    QByteArray bytes;
    for (const QString& file : files) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            err << "arven-label: cannot read " << file << "\n";
            return 1;
        }
        // Read no more than the renderer takes: a larger input is refused
        // without being held in memory.
        bytes += in.read(labels::zpl::limits::kInputBytes + 1 - bytes.size());
        if (bytes.size() > labels::zpl::limits::kInputBytes || !in.atEnd()) {
            err << "arven-label: " << file << ": input past the limit of " << labels::zpl::limits::kInputBytes
                << " bytes; nothing drawn\n";
            return 1;
        }
    }
    // All files are drawn as one concatenated stream.
    const std::vector<labels::ZplLabelImage> pages = labels::renderZplLabels(bytes, dpi);
    for (const labels::ZplLabelImage& p : pages) {
        // One refused page stops the whole run before any PNG is written.
        if (p.refusal.isEmpty()) continue;
        err << "arven-label: " << files.join(QStringLiteral(", ")) << ": " << p.refusal << "\n";
        return 1;
    }
    // A null first image is taken to mean the input held no complete label.
    if (pages.empty() || pages.front().image.isNull()) {
        err << "arven-label: " << files.join(QStringLiteral(", ")) << " holds no label (^XA ... ^XZ)\n";
        for (const labels::ZplLabelImage& p : pages)
            for (const QString& u : p.unknownCommands) err << "  unknown command: " << u << "\n";
        return 1;
    }
    // A write failure stops the run, and the pages already saved stay on disk.
    for (size_t i = 0; i < pages.size(); ++i) {
        const QString name = pageFile(output, i);
        if (!pages[i].image.save(name, "PNG", kPngQuality)) {
            err << "arven-label: cannot write " << name << "\n";
            return 1;
        }
        report(out, name, pages[i], dpi);
    }
    return 0;
}

// A session of its own on the host's connection text, set up as the
// library sets up its own (the role password from the user's settings).
std::unique_ptr<data::Connection> openSession(const QString& paramsFile)
{
    QFile f(paramsFile);
    if (!f.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("cannot read ") + paramsFile);
    const ConnectionText text = ConnectionText::parse(f.readAll());
    // Without a stored role password, the session is set up with an empty one.
    const QString rolePassword = os::readRolePassword().value_or(QString());
    return server::openSuiteConnection({text.serverName(), text.userName(), text.password(), text.defaultCompany()},
                                       [rolePassword](data::Connection& c) { setUpSession(c, rolePassword); });
}

// `dpi` stays 0 unless `--dpi` is given, and 0 means every supported resolution. The positional
// words are DBPARAMS and ID. ID must parse as a number, but its text as typed goes into the file
// names.
int layout(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QStringList positional;
    QString dir;
    int dpi = 0;
    TParametrosEtiquetaList params;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if ((a == QLatin1String("-o") || a == QLatin1String("--dpi") || a == QLatin1String("--param")) && i + 1 < args.size()) {
            const QString v = args[++i];
            if (a == QLatin1String("-o")) dir = v;
            else if (a == QLatin1String("--dpi")) dpi = v.toInt();
            else if (auto p = parseParam(v)) params.Add(*p);
            else {
                err << "arven-label: bad parameter " << v << "\n";
                return usage(err);
            }
        } else if (!a.startsWith(QLatin1Char('-'))) {
            positional << a;
        } else {
            return usage(err);
        }
    }
    bool idOk = false;
    const double id = positional.value(1).toDouble(&idOk);
    if (positional.size() != 2 || !idOk || dir.isEmpty() || (dpi != 0 && !validDpi(dpi))) return usage(err);
    // The directory is made before any connection is opened.
    if (!QDir().mkpath(dir)) {
        err << "arven-label: cannot create " << dir << "\n";
        return 1;
    }
    int status = 0;
    try {
        const std::unique_ptr<data::Connection> session = openSession(positional[0]);
        // This one store is passed to every `renderZpl` call below, so the graphics loaded here
        // are available when each text of each resolution is drawn.
        labels::ZplObjectStore printer;
        const QStringList graphics = labels::loadLayoutGraphics(*session, printer, id);
        if (!graphics.isEmpty()) out << "graphics in the printer's memory: " << graphics.join(QStringLiteral(", ")) << "\n";
        const QList<int> resolutions = dpi ? QList<int>{dpi} : QList<int>{203, 300, 600};
        int drawn = 0;
        for (int r : resolutions) {
            labels::ComposedLabels composed;
            try {
                composed = labels::composeZplLabels(*session, params, {}, id, codeForDpi(r));
            } catch (const Exception& e) {
                // A layout without this resolution's text: the others still draw.
                if (dpi || !e.message().contains(QStringLiteral("Código ZPL"))) throw;
                out << r << " dpi: " << e.message() << "\n";
                continue;
            }
            if (composed.texts.isEmpty()) out << r << " dpi: the layout's statement returned no rows\n";
            for (int n = 0; n < composed.texts.size(); ++n) {
                // ID 12 at 300 dpi, second text, gives "layout-12-300-2.zpl" and
                // "layout-12-300-2.png" in `dir`.
                const QString base = QDir(dir).filePath(QStringLiteral("layout-%1-%2-%3").arg(positional[1]).arg(r).arg(n + 1));
                const QByteArray bytes = composed.texts[n].toUtf8();
                QFile zpl(base + QStringLiteral(".zpl"));
                // The ZPL is saved before it is drawn, so it stays on disk even when drawing is
                // refused or fails.
                if (!zpl.open(QIODevice::WriteOnly) || zpl.write(bytes) != bytes.size()) {
                    err << "arven-label: cannot write " << zpl.fileName() << "\n";
                    return 1;
                }
                const labels::ZplLabelImage page = labels::renderZpl(bytes, r, &printer);
                if (!page.refusal.isEmpty()) {
                    err << "arven-label: " << base << ": " << page.refusal << "\n";
                    // A failed text marks the run as failed, but the remaining texts and
                    // resolutions are still drawn.
                    status = 1;
                    continue;
                }
                if (page.image.isNull() || !page.image.save(base + QStringLiteral(".png"), "PNG", kPngQuality)) {
                    err << "arven-label: cannot draw " << base << ".png\n";
                    status = 1;
                    continue;
                }
                report(out, base + QStringLiteral(".png"), page, r);
                ++drawn;
            }
        }
        // Nothing drawn without any failure also fails, as when every resolution lacked its text
        // or no statement returned rows.
        if (drawn == 0 && status == 0) status = 1;
    } catch (const Exception& e) {
        err << "arven-label: " << e.message() << "\n";
        return 1;
    }
    return status;
}

}  // namespace

// The first word picks the subcommand, and the rest of the arguments go to it.
int runLabelTool(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.isEmpty()) return usage(err);
    if (args[0] == QLatin1String("render")) return render(args.mid(1), out, err);
    if (args[0] == QLatin1String("layout")) return layout(args.mid(1), out, err);
    return usage(err);
}

}  // namespace arven::tools
