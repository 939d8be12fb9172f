// U_EtiquetaZPLD7: the layout's parameters, the workstation name, the usage
// stamp and the composition of ZPL labels from a stored layout.
#include "labels/zpl_layout.h"

#include "labels/label_sink.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/data/value.h"
#include "platform/os/codepage.h"
#include "platform/os/environment.h"
#include "platform/sql/statement_shape.h"
#include "platform/ui/controls.h"
#include "session/global_library.h"

#include <algorithm>
#include <utility>

namespace arven {

namespace {

// Blank as the old platform's Trim saw it: nothing above the space.
bool isBlank(const QString& text)
{
    // Characters up to U+0020, control characters included, count as blank, so a statement of only
    // tabs and line breaks is empty.
    for (QChar c : text)
        if (c.unicode() > 0x20) return false;
    return true;
}

// The id is formatted by the data layer's value conversion; every message naming the layout uses
// this text.
QString idText(double id) { return data::valueToString(QVariant(id)); }

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One record per parameter of the query, in collection order.
TParametrosEtiquetaList parametersOf(const data::Query& query)
{
    TParametrosEtiquetaList list;
    for (const data::Param& p : query.params())
        list.Add(TParametrosEtiqueta{p.name(), p.value(), p.dataType()});
    return list;
}

}  // namespace

int TParametrosEtiquetaList::Add(TParametrosEtiqueta Value)
{
    // Items are held by unique_ptr, so a reference from Get or a pointer from GetParam keeps
    // pointing at the same record as more items are added.
    items_.push_back(std::make_unique<TParametrosEtiqueta>(std::move(Value)));
    return Count() - 1;
}

TParametrosEtiqueta& TParametrosEtiquetaList::Get(int Index)
{
    // An out-of-range index raises the data layer's Exception.
    if (Index < 0 || Index >= Count()) throw Exception(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return *items_[static_cast<size_t>(Index)];
}

TParametrosEtiqueta* TParametrosEtiquetaList::GetParam(const QString& ParamName)
{
    // The non-const overload reuses the const search and casts the result back; the list itself is
    // non-const here.
    return const_cast<TParametrosEtiqueta*>(std::as_const(*this).GetParam(ParamName));
}

const TParametrosEtiqueta* TParametrosEtiquetaList::GetParam(const QString& ParamName) const
{
    // Names are compared as upper-cased copies, so case does not matter. With duplicate names the
    // first one added is found.
    const QString wanted = ParamName.toUpper();
    for (auto& p : items_)
        if (p->nome.toUpper() == wanted) return p.get();
    return nullptr;
}

QString NomeEstacao()
{
    const QString cliente = os::environment().variable(QStringLiteral("ClientName"));
    const QString t = cliente.trimmed();
    // A client name that, after trimming, is empty, 'Console', 'MS Sans Serif' or shorter than
    // four characters falls back to the computer name, cut to 15 characters and upper-cased.
    if (t.isEmpty() || t == QLatin1String("Console") || t == QLatin1String("MS Sans Serif") || t.size() < 4)
        return os::environment().computerName().left(15).toUpper();
    // An accepted client name is returned as read, only upper-cased.
    return cliente.toUpper();
}

void MarcarUtilizacaoLayout(double IdLayout) { labels::stampLayoutUsage(*mainConnection(), IdLayout); }

void labels::stampLayoutUsage(data::Connection& c, double IdLayout)
{
    data::Query q(&c);
    q.setSQL(QStringList{QStringLiteral("begin"),
                         QStringLiteral("  arven_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp);"),
                         QStringLiteral("end;")});
    q.paramByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(IdLayout);
    // The stored procedure records the layout's use, on the connection passed in.
    q.execSQL();
}

namespace labels {

QString decodeUnicodeHex(const QString& digits)
{
    // The digits are converted to Windows-1252 bytes so that each hex digit is one byte.
    const QByteArray ascii = os::toWindows1252(digits);
    const qsizetype byteCount = ascii.size() / 2;
    QByteArray bytes;
    bytes.reserve(byteCount);
    for (qsizetype i = 0; i < byteCount; ++i) {
        const int hi = hexDigit(ascii[2 * i]);
        const int lo = hexDigit(ascii[2 * i + 1]);
        if (hi < 0 || lo < 0) break;  // the rest is cut off
        bytes.append(static_cast<char>(hi * 16 + lo));
    }
    QString out;
    out.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes[i]);
        const auto high = static_cast<unsigned char>(bytes[i + 1]);
        // Byte pairs are read low byte first: digits '4100' give bytes 41 00 and the character
        // 'A'. An odd last byte is dropped.
        out.append(QChar(static_cast<char16_t>(low | (high << 8))));
    }
    return out;
}

namespace {

QString joined(const std::vector<LabelPiece>& pieces)
{
    QString out;
    for (const LabelPiece& p : pieces) out += p.text;
    return out;
}

// The part [from, to) of the joined pieces, each part keeping its kind.
void copyRange(const std::vector<LabelPiece>& pieces, qsizetype from, qsizetype to, std::vector<LabelPiece>& out)
{
    qsizetype start = 0;
    for (const LabelPiece& p : pieces) {
        const qsizetype end = start + p.text.size();
        // a and b clip the range to this piece. Pieces outside the range add nothing, and a piece
        // cut partway keeps its fromDatabase flag and column.
        const qsizetype a = std::max(from, start), b = std::min(to, end);
        if (a < b) out.push_back({p.text.mid(a - start, b - a), p.fromDatabase, p.column});
        start = end;
    }
}

// Every occurrence of `placeholder` (any case) in the joined text replaced
// by `value`, as QString::replace would, the value kept as a piece of its own.
void replaceAll(std::vector<LabelPiece>& pieces, const QString& placeholder, const LabelPiece& value)
{
    const QString text = joined(pieces);
    std::vector<LabelPiece> out;
    qsizetype done = 0;
    for (qsizetype at = text.indexOf(placeholder, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(placeholder, done, Qt::CaseInsensitive)) {
        copyRange(pieces, done, at, out);
        out.push_back(value);
        done = at + placeholder.size();
    }
    // With no match at all, the pieces are left untouched.
    if (done == 0) return;
    copyRange(pieces, done, text.size(), out);
    pieces = std::move(out);
}

}  // namespace

std::vector<LabelPiece> fillPlaceholders(const QString& layout, const data::Query& row)
{
    // The layout starts as a single layout piece. Each placeholder becomes a database piece, so
    // placeDatabaseText later knows which text to escape.
    std::vector<LabelPiece> pieces{{layout, false, {}}};
    for (int i = 0; i < row.fieldCount(); ++i) {
        const data::Field& f = row.field(i);
        const QString plain = QStringLiteral("<<") + f.fieldName() + QStringLiteral(">>");
        // The presence test is case-sensitive but replaceAll matches any case. Once an exact
        // <<NAME>> is found, other casings of it are replaced as well.
        if (joined(pieces).contains(plain, Qt::CaseSensitive)) replaceAll(pieces, plain, {f.asString(), true, f.fieldName()});
        const QString unicode = QStringLiteral("<<UNICODE ") + f.fieldName() + QStringLiteral(">>");
        if (joined(pieces).contains(unicode, Qt::CaseSensitive))
            replaceAll(pieces, unicode, {decodeUnicodeHex(f.asString()), true, f.fieldName()});
    }
    return pieces;
}

void checkLayoutStatement(const QString& statement, double IdLayout)
{
    using V = sql::QueryShape::Verdict;
    // queryShape classifies the statement; only a single SELECT returns here without an Exception.
    const sql::QueryShape shape = sql::queryShape(statement);
    const QString field = QStringLiteral("O campo Comando SQL do Layout Etiqueta (") + idText(IdLayout) + QLatin1Char(')');
    const QString only = QStringLiteral(": só uma consulta (SELECT) é aceita. Por favor verifique.");
    switch (shape.verdict) {
    case V::OneQuery:
        return;
    case V::Empty:
        throw Exception(field + QStringLiteral(" está vazio. Por favor verifique."));
    case V::NotAQuery:
        throw Exception(field + QStringLiteral(" não é uma consulta (começa com ") + shape.detail + QLatin1Char(')') + only);
    case V::SeveralStatements:
        throw Exception(field + QStringLiteral(" tem mais de um comando") + only);
    case V::ChangesData:
        throw Exception(field + QStringLiteral(" altera ou bloqueia dados (") + shape.detail + QLatin1Char(')') + only);
    case V::Unreadable:
        throw Exception(field + QStringLiteral(" não pode ser lido (") + shape.detail + QLatin1Char(')') + only);
    }
}

}  // namespace labels

namespace {

// The workstation's printer resolution code: "1" when it has no row.
QString resolutionCode(data::Connection* c)
{
    data::Query q(c);
    q.setSQL(QStringList{
        QStringLiteral("SELECT B.RESOLUCAO_IMPRESSORA_ZEBRA FROM arven_pcp.parametro_balanca b"),
        QStringLiteral(" WHERE b.codigo_empresa = ARVEN.PKG_ARVEN.Get_Empresa AND b.estacao = :estacao")});
    // The station name from NomeEstacao selects the workstation's row in the scale parameters.
    q.paramByName(QStringLiteral("estacao")).setAsString(NomeEstacao());
    q.open();
    // The first row's value is used. With no row the code is '1', which dpiForResolutionCode maps
    // to 203.
    return q.eof() ? QStringLiteral("1") : q.field(0).asString();
}

struct StoredLayout {
    QString statement;
    QString label;  // empty for a code that selects no text
};

// The layout's statement and the label text of `code`, with the checks and
// messages of a missing layout or a blank statement or text.
StoredLayout loadLayout(data::Connection* c, double IdLayout, const QString& code)
{
    data::Query q(c);
    q.setSQL(QStringList{
        QStringLiteral("SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi"),
        QStringLiteral("  FROM ARVEN_VEN.LAYOUT_EXP L"),
        QStringLiteral(" WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP AND L.NOVO_LAYOUT = 1")});
    q.paramByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(IdLayout);
    q.open();
    const QString id = idText(IdLayout);
    if (q.eof())
        throw Exception(QStringLiteral("Layout Etiqueta (") + id + QStringLiteral(") não localizado. Por favor verifique."));
    StoredLayout out;
    out.statement = q.field(0).asString();
    if (isBlank(out.statement))
        throw Exception(QStringLiteral("O campo Comando SQL do Layout Etiqueta (") + id +
                        QStringLiteral(") está vazio. Por favor verifique."));
    // Checked even when the caller's statement replaces it: it is the layout's.
    labels::checkLayoutStatement(out.statement, IdLayout);
    const struct {
        const char* code;
        int column;
        const char* dpi;
    } versions[] = {{"1", 1, "203"}, {"2", 2, "300"}, {"3", 3, "600"}};
    // The resolution code picks the column. For example, '2' reads column 2, the 300 dpi text, and
    // a blank text there raises an Exception that names 300 dpi.
    for (const auto& v : versions) {
        if (code != QLatin1String(v.code)) continue;
        out.label = q.field(v.column).asString();
        if (isBlank(out.label))
            throw Exception(QStringLiteral("O campo Código ZPL ") + QLatin1String(v.dpi) +
                            QStringLiteral(" dpi do Layout Etiqueta (") + id +
                            QStringLiteral(") está vazio. Por favor verifique."));
    }
    // Any other code selects no text: every label is blank and nothing is sent.
    return out;
}

// Binds the caller's parameters to the data statement, opens it and fills
// one label per row.
std::vector<QString> fillRows(data::Query& data, const QString& label, const TParametrosEtiquetaList& Params,
                              double IdLayout)
{
    for (data::Param& p : data.params()) {
        // Every parameter of the statement must be found in Params before any is bound; extra
        // entries in Params are ignored.
        if (!Params.GetParam(p.name()))
            throw Exception(QStringLiteral("Parâmetro (") + p.name() +
                            QStringLiteral(") informado no SQL do Layout de Etiqueta (") + idText(IdLayout) +
                            QStringLiteral(") não previsto na Rotina de Impressão"));
    }
    for (data::Param& p : data.params()) {
        const TParametrosEtiqueta* r = Params.GetParam(p.name());
        // r cannot be null here, since the loop above raised for any missing name. Type and value
        // both come from that entry.
        p.setDataType(r->tipoDados);
        p.setValue(r->valor);
    }
    data.open();
    std::vector<QString> labels;
    // Each row yields one label, its placeholders filled from that row and then placed by
    // composedLabel. An Exception in any row ends the whole call with no labels returned.
    for (; !data.eof(); data.next())
        labels.push_back(labels::composedLabel(labels::fillPlaceholders(label, data), idText(IdLayout)));
    return labels;
}

}  // namespace

namespace labels {

int dpiForResolutionCode(const QString& code)
{
    if (code == QLatin1String("1")) return 203;
    if (code == QLatin1String("2")) return 300;
    if (code == QLatin1String("3")) return 600;
    // Any other code gives 0.
    return 0;
}

QString workstationResolutionCode() { return workstationResolutionCode(*mainConnection()); }

QString workstationResolutionCode(data::Connection& c) { return resolutionCode(&c); }

ComposedLabels composeZplLabels(const TParametrosEtiquetaList& Params, const QString& SQL, double IdLayout,
                                const QString& resolution)
{
    return composeZplLabels(*mainConnection(), Params, SQL, IdLayout, resolution);
}

ComposedLabels composeZplLabels(data::Connection& connection, const TParametrosEtiquetaList& Params, const QString& SQL,
                                double IdLayout, const QString& resolution)
{
    data::Connection* c = &connection;
    ComposedLabels out;
    // An empty resolution means the workstation's own code is looked up.
    out.resolutionCode = resolution.isEmpty() ? resolutionCode(c) : resolution;
    out.dpi = dpiForResolutionCode(out.resolutionCode);
    const StoredLayout layout = loadLayout(c, IdLayout, out.resolutionCode);
    data::Query data(c);
    // A non-empty SQL from the caller replaces the stored statement, though loadLayout has already
    // checked the stored one.
    data.setSQL(SQL.isEmpty() ? layout.statement : SQL);
    struct Release {
        data::Query& q;
        ~Release() { q.close(); }
    } release{data};
    for (QString& text : fillRows(data, layout.label, Params, IdLayout)) out.texts << std::move(text);
    return out;
}

ComposedLabels composeZplLabels(const data::Query& Query, const QString& SQL, double IdLayout)
{
    return composeZplLabels(*mainConnection(), parametersOf(Query), SQL, IdLayout);
}

}  // namespace labels

namespace labels {

void composeZplLayout(const TParametrosEtiquetaList& Params, const QString& SQL, ui::Gauge* Gauge,
                      double IdLayout, LabelSink& sink, bool stampUsage)
{
    composeZplLayout(*mainConnection(), Params, SQL, Gauge, IdLayout, sink, stampUsage);
}

void composeZplLayout(data::Connection& connection, const TParametrosEtiquetaList& Params, const QString& SQL,
                      ui::Gauge* Gauge, double IdLayout, LabelSink& sink, bool stampUsage)
{
    data::Connection* c = &connection;
    // The workstation's code chooses the layout text. A code other than 1, 2 or 3 gives blank
    // labels.
    const StoredLayout layout = loadLayout(c, IdLayout, resolutionCode(c));

    data::Query data(c);
    data.setSQL(SQL.isEmpty() ? layout.statement : SQL);
    // From here on the usage is stamped, the statement released and the
    // gauge hidden, whatever happens.
    struct Finish {
        ui::Gauge* gauge;
        ~Finish()
        {
            if (gauge) gauge->setVisible(false);
        }
    } hideGauge{Gauge};
    struct Release {
        data::Query& q;
        ~Release() { q.close(); }
    } release{data};
    try {
        // The rows are read first so that the gauge's maximum is their number.
        const std::vector<QString> labels = fillRows(data, layout.label, Params, IdLayout);
        if (Gauge) {
            Gauge->setVisible(true);
            Gauge->setMinimum(0);
            // A maximum of at least 1 keeps the gauge's range valid when there are no rows.
            Gauge->setMaxValue(std::max<int>(1, static_cast<int>(labels.size())));
            Gauge->setProgress(0);
        }
        for (const QString& text : labels) {
            // Labels go to the sink in row order, and the gauge advances by one after each.
            sink.label(text);
            if (Gauge) Gauge->setProgress(Gauge->Progress() + 1);
        }
    } catch (...) {
        // The use is recorded also after a failure; a stamp that fails
        // too must not hide the failure the operator has to see.
        if (stampUsage) try {
                stampLayoutUsage(connection, IdLayout);
            } catch (...) {
            }
        // The original exception is rethrown after the stamp attempt, whether or not the stamp
        // succeeded.
        throw;
    }
    // On the success path, an Exception from the stamp does reach the caller; the labels have
    // already been sent by then.
    if (stampUsage) stampLayoutUsage(connection, IdLayout);
}

}  // namespace labels

bool ImprimirEtiquetaZPL(const TParametrosEtiquetaList& Params, const QString& Porta, const QString& SQL,
                         ui::Gauge* Gauge, double IdLayout)
{
    // The labels are composed on the main connection and the layout's use is always stamped.
    // Failures arrive as exceptions, so the result is always true.
    labels::PortSink port(Porta);
    labels::composeZplLayout(Params, SQL, Gauge, IdLayout, port, true);
    return true;
}

bool ImprimirEtiquetaZPL(ui::Gauge* Gauge, const data::Query& Query, const QString& Porta, const QString& SQL,
                         double IdLayout)
{
    // The query's parameters, with their names, values and types, become the list bound to the
    // layout's statement.
    const TParametrosEtiquetaList list = parametersOf(Query);
    return ImprimirEtiquetaZPL(list, Porta, SQL, Gauge, IdLayout);
}

void labels::composeZplLayout(ui::Gauge* Gauge, const data::Query& Query, const QString& SQL, double IdLayout,
                              LabelSink& sink, bool stampUsage)
{
    // The query's parameters are turned into the list that the list-taking overload binds.
    const TParametrosEtiquetaList list = parametersOf(Query);
    composeZplLayout(list, SQL, Gauge, IdLayout, sink, stampUsage);
}

}  // namespace arven
