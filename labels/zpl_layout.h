#pragma once
// U_EtiquetaZPLD7: label layouts stored in ARVEN_VEN.LAYOUT_EXP turned into
// ZPL text, one label per row of the layout's statement, each sent to a
// printer port; the layout's parameters as plain records.
#include "labels/zpl_data_placement.h"
#include "platform/data/field_type.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace arven::data {
class Connection;
class Query;
}
namespace arven::ui {
class Gauge;
}

namespace arven {

// One parameter value for a layout's statement.
struct TParametrosEtiqueta {
    QString nome;  // as written in the statement, without the colon
    QVariant valor;
    data::FieldType tipoDados = data::FieldType::Unknown;
};

// The parameter records, in insertion order; the list owns them. Names
// need not be unique: the first match wins.
class TParametrosEtiquetaList {
public:
    // Appends a record and returns its index.
    int Add(TParametrosEtiqueta Value);
    // The record at `Index`; Exception "List index out of bounds (n)" outside the list.
    TParametrosEtiqueta& Get(int Index);
    // The first record whose name equals `ParamName` in upper case, or null.
    TParametrosEtiqueta* GetParam(const QString& ParamName);
    const TParametrosEtiqueta* GetParam(const QString& ParamName) const;
    int Count() const { return static_cast<int>(items_.size()); }

private:
    std::vector<std::unique_ptr<TParametrosEtiqueta>> items_;
};

// The workstation name the printer resolution is kept under: the remote
// desktop client's name, unless it is blank, "Console", "MS Sans Serif" or
// shorter than 4 characters, then the computer's own (15 characters at
// most); in upper case.
QString NomeEstacao();

// Records on the server that the layout was used now.
void MarcarUtilizacaoLayout(double IdLayout);

// Prints one label per row of the layout's statement (or of `SQL` when not
// empty) to `Porta`, filling <<NAME>> and <<UNICODE NAME>> placeholders from
// each row's columns. Returns true when every row was sent; failures raise
// Exception with the operator's message. Once the data statement exists the
// usage stamp is recorded whatever happens.
bool ImprimirEtiquetaZPL(const TParametrosEtiquetaList& Params, const QString& Porta, const QString& SQL,
                         ui::Gauge* Gauge, double IdLayout);
// The same, with the parameters (names, types, values) of a prepared query.
bool ImprimirEtiquetaZPL(ui::Gauge* Gauge, const data::Query& Query, const QString& Porta, const QString& SQL,
                         double IdLayout);

namespace labels {
class LabelSink;
// The composition below runs on the connection it is given; the forms
// without one run on the connection module's (mainConnection()), as the
// windows do.

// MarcarUtilizacaoLayout on `c`.
void stampLayoutUsage(data::Connection& c, double IdLayout);
// What ImprimirEtiquetaZPL (list form) does, with every finished label going
// to `sink` instead of a port. `stampUsage` false leaves the layout's usage
// date alone: a preview composes without recording a use.
void composeZplLayout(data::Connection& c, const TParametrosEtiquetaList& Params, const QString& SQL,
                      ui::Gauge* Gauge, double IdLayout, LabelSink& sink, bool stampUsage);
void composeZplLayout(const TParametrosEtiquetaList& Params, const QString& SQL, ui::Gauge* Gauge,
                      double IdLayout, LabelSink& sink, bool stampUsage);
// The same, with the parameters (names, types, values) of a prepared query.
void composeZplLayout(ui::Gauge* Gauge, const data::Query& Query, const QString& SQL, double IdLayout,
                      LabelSink& sink, bool stampUsage);
// The label text with the placeholders of one row's columns filled, in
// column order on the growing text (a value is searched for the
// placeholders of the columns after it), kept as the layout's own text and
// the values placed into it, apart: composedLabel (zpl_data_placement.h)
// writes the values so that none becomes a printer command.
std::vector<LabelPiece> fillPlaceholders(const QString& layout, const data::Query& row);
// Refuses, with a message naming the layout, a stored statement that is not
// one query (a block, DML, DDL, several statements, a query that writes or
// locks): it is opened only after this check.
void checkLayoutStatement(const QString& statement, double IdLayout);
// A <<UNICODE NAME>> value: hexadecimal digit pairs of UTF-16 little-endian
// text; decoding stops at the first pair that is not two hex digits.
QString decodeUnicodeHex(const QString& digits);

// The printer resolution of a workstation's code: "1" 203, "2" 300, "3"
// 600 dpi; 0 for any other code.
int dpiForResolutionCode(const QString& code);
// This workstation's printer resolution code (its scale parameters for the
// session's company; "1" when it has none): the code that chooses the
// label text of a layout.
QString workstationResolutionCode(data::Connection& c);
QString workstationResolutionCode();

struct ComposedLabels {
    QStringList texts;       // one label per row, as ImprimirEtiquetaZPL sends them
    QString resolutionCode;  // the code that chose the label text
    int dpi = 0;             // its resolution (0: a code that selects no text)
};
// The labels ImprimirEtiquetaZPL would send, composed the same way and with
// the same checks and messages, without sending anything or stamping the
// layout's usage: for the preview. `resolution` ("1", "2", "3") replaces
// the workstation's code when not empty.
ComposedLabels composeZplLabels(data::Connection& c, const TParametrosEtiquetaList& Params, const QString& SQL,
                                double IdLayout, const QString& resolution = {});
ComposedLabels composeZplLabels(const TParametrosEtiquetaList& Params, const QString& SQL, double IdLayout,
                                const QString& resolution = {});
// The same with the parameters of a prepared query, as the query form of
// ImprimirEtiquetaZPL takes them.
ComposedLabels composeZplLabels(const data::Query& Query, const QString& SQL, double IdLayout);
}  // namespace labels

}  // namespace arven
