/*
 * Runs a lookup from a speed button. A click fires OnParam, opens the search dialog over the
 * options' SQL with its :parameters substituted, and puts the chosen code into the return edit
 * (through its dataset for a DBEdit). It then fills the description label. The options object
 * hooks the return edit's exit and F3 keys: leaving the edit with text in it looks the description
 * up by the typed code, and F3 acts as a click. PesquisaBanco and FClientDataSet carry from Click
 * to BuscaDescricao whether to read the dialog's rows or the database, and are reset after each
 * lookup.
 */
#include "components/lookup_button.h"

#include "components/db_edit.h"
#include "platform/data/client_dataset.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/data/value.h"
#include "platform/data/value_compare.h"
#include "platform/ui/application.h"
#include "search/search_predicate.h"
#include "platform/ui/dialogs.h"
#include "search/lookup_search_dialog.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopeGuard>

#include <cmath>

namespace arven {

namespace {

[[noreturn]] void listIndexError(int index)
{
    // Callers pass the one-based column number less one, so a result column of 0 reports index -1.
    throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
}

bool endsName(QChar c)
{
    // In ':code, :name)' the names end at ',' and ')', giving code and name.
    return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char(' ') || c == QLatin1Char('\t') ||
           c == QLatin1Char(')') || c == QLatin1Char(',');
}

}  // namespace

// ---------------------------------------------------------------- LookupButtonOptions

LookupButtonOptions::LookupButtonOptions(TavPesquisa* owner) : QObject(owner), FAOwner(owner) {}

LookupButtonOptions::~LookupButtonOptions() = default;

void LookupButtonOptions::Assign(const LookupButtonOptions& source)
{
    // The SQL goes through setSQL rather than a plain copy, so the parameters are extracted again
    // and the active flag drops.
    setSQL(source.FSql);
    FConexao = source.FConexao;
    FDefault = source.FDefault;
    FPacketRecords = source.FPacketRecords;
    FDescricao = source.FDescricao;
    FOperador = source.FOperador;
}

QString LookupButtonOptions::SQLText() const
{
    QString text;
    for (const QString& line : FSql)
        text += line + QLatin1Char('\n');
    return text;
}

void LookupButtonOptions::setSQL(const QStringList& lines)
{
    FSql = lines;
    FParametro.clear();
    ExtraiParametros(SQLText());
    // setActive(false) only clears the flag; no query runs.
    setActive(false);
}

void LookupButtonOptions::setActive(bool active)
{
    FActive = active;
    if (!active)
        return;
    // Setting active runs the SQL once as a test and reports success. The flag falls back to false
    // either way, also when open throws.
    auto done = qScopeGuard([this] { FActive = false; });
    data::Query query(FConexao);
    query.setSQL(SQLText());
    query.open();
    ui::MessageDlg(QStringLiteral("SQL Executado com Sucesso !"), ui::DialogType::Information, ui::mbOK);
}

void LookupButtonOptions::setReturn(ui::Edit* edit)
{
    if (FRetorno == edit)
        return;
    // The hooks move with the setting: the edit left gets its own handler back.
    if (FRetorno) {
        FRetorno->OnExit = FOnExit;
        FRetorno->removeEventFilter(this);
    }
    FOnExit = {};
    FRetorno = edit;
    FRetornoWatched = edit;
    if (!edit)
        return;
    // The edit's own handler is kept and run by RetornoExit after the description lookup.
    FOnExit = edit->OnExit;
    edit->OnExit = [this] { RetornoExit(); };
    edit->installEventFilter(this);
}

bool LookupButtonOptions::eventFilter(QObject* watched, QEvent* event)
{
    // Events of other objects pass through, and the QPointer turns null once the edit is
    // destroyed.
    if (watched != FRetornoWatched.data())
        return false;
    if (event->type() == QEvent::FocusOut) {
        // The reason is kept for the OnExit that follows, which uses it to decide whether the
        // operator really left the edit.
        lastFocusOut_ = static_cast<QFocusEvent*>(event)->reason();
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F3) {
            bool handled = false;
            ui::invoke([&] { handled = RetornoKeyDown(key); });
            // Returning true stops the normal delivery, since RetornoKeyDown has already handed F3
            // to the edit's own event handling.
            return handled;
        }
    }
    return false;
}

void LookupButtonOptions::RetornoExit()
{
    const Qt::FocusReason reason = lastFocusOut_;
    // Cleared at once so a later exit without a focus-out does not reuse an old reason.
    lastFocusOut_ = Qt::OtherFocusReason;
    if (!ui::leavesTheControl(reason))
        return;
    // An empty edit skips both the lookup and the edit's own OnExit.
    if (!FRetorno || FRetorno->text().isEmpty())
        return;
    BuscaDescricao();
    if (FOnExit)
        FOnExit();
}

bool LookupButtonOptions::RetornoKeyDown(QKeyEvent* event)
{
    // The edit's own key handling first (its keyPressEvent, where a
    // descendant's handler lives).
    if (FRetorno && event->key() == Qt::Key_F3) {
        static_cast<QObject*>(FRetorno.data())->event(event);
        if (FAOwner)
            FAOwner->Click();
        return true;
    }
    return false;
}

void LookupButtonOptions::setDescriptionText(const QString& text)
{
    if (FDescricao)
        FDescricao->setText(text);
}

void LookupButtonOptions::BuscaDescricao()
{
    // A pick from the dialog turns PesquisaBanco off for one call; typed codes are looked up in
    // the database.
    if (!PesquisaBanco)
        fillFromRows();
    else
        fillFromDatabase();
}

void LookupButtonOptions::fillFromRows()
{
    data::ClientDataSet* rows = FClientDataSet;
    // Whatever happens, the next lookup goes to the database, and the rows lose their index and
    // close.
    auto reset = qScopeGuard([&] {
        PesquisaBanco = true;
        if (rows) {
            rows->setIndexFieldNames(QString());
            rows->close();
        }
    });
    if (!rows)
        return;
    rows->open();
    // Result and ResultDesc are one-based column numbers.
    if (FResult < 1 || FResult > rows->fieldCount())
        listIndexError(FResult - 1);
    if (FResultDesc < 1 || FResultDesc > rows->fieldCount())
        listIndexError(FResultDesc - 1);
    rows->setIndexFieldNames(rows->field(FResult - 1).fieldName());
    // The nearest row: the first whose code is equal to or greater than the one chosen.
    for (rows->first(); !rows->eof(); rows->next()) {
        // With the rows ordered by the result column, the loop stops at the first code not less
        // than Codigo. For example, codes 3, 5 and 8 with Codigo 4 give the row of 5. When no row
        // qualifies, the description is left unchanged.
        if (data::compareValues(rows->field(FResult - 1).value(), Codigo) >= 0) {
            setDescriptionText(rows->field(FResultDesc - 1).asString());
            break;
        }
    }
}

void LookupButtonOptions::fillFromDatabase()
{
    // OnParam sets the parameter values before they are written into the SQL.
    if (FAOwner)
        FAOwner->Param();
    const QString s = QStringLiteral("SELECT * FROM (") + SubstituiParametros(SQLText()) + QStringLiteral(")");
    data::Query query(FConexao);
    // A query for no rows, run only to learn the result column's name and type.
    query.setSQL(s + QStringLiteral(" WHERE ROWNUM = 0"));
    query.open();
    if (FResult < 1 || FResult > query.fieldCount())
        listIndexError(FResult - 1);
    const QString column = query.field(FResult - 1).fieldName();
    const data::FieldType type = query.field(FResult - 1).dataType();
    query.close();

    query.setSQL(s + QStringLiteral("WHERE ") + quotedIdentifier(column) + QStringLiteral(" = :campo "));
    const QString typed = FRetorno ? FRetorno->text() : QString();
    data::Param& campo = query.paramByName(QStringLiteral("campo"));
    if (data::isTextType(type)) {
        campo.setAsString(typed);
    } else if (data::isNumericType(type)) {
        // A number column compares with a number; a text that reads as none
        // finds nothing. A whole code goes in exactly, also past a double's
        // 53 bits.
        bool whole = false;
        bool ok = false;
        // For example, '42' goes in as integer 42, '4.5' as float 4.5 and 'abc' as text.
        const qint64 integer = typed.trimmed().toLongLong(&whole);
        const double number = typed.trimmed().toDouble(&ok);
        if (whole)
            campo.setAsInteger(integer);
        else if (ok && std::isfinite(number))
            campo.setAsFloat(number);
        else
            campo.setAsString(typed);
    }
    query.open();
    if (!query.eof()) {
        if (FResultDesc < 1 || FResultDesc > query.fieldCount())
            listIndexError(FResultDesc - 1);
        setDescriptionText(query.field(FResultDesc - 1).asString());
    } else {
        // When nothing is found, the message is shown, also written as the description, and the
        // focus goes back to the edit.
        ui::MessageDlg(FMsgNotFound, ui::DialogType::Error, ui::mbOK);
        setDescriptionText(FMsgNotFound);
        if (FRetorno)
            FRetorno->setFocus();
    }
}

QString LookupButtonOptions::SubstituiParametros(const QString& text) const
{
    QString out = text;
    for (const data::Param& p : FParametro) {
        const data::FieldType t = p.dataType();
        QString value;
        if (data::isNumericType(t)) {
            // A whole value is written exactly (a 64-bit code does not survive
            // a double); others round halves to even, as the default rounding
            // mode does.
            const QMetaType::Type held = static_cast<QMetaType::Type>(p.value().typeId());
            // For example, an int 7 gives '7', while a double 2.5 gives '2' and 3.5 gives '4'.
            if (held == QMetaType::Int || held == QMetaType::LongLong || held == QMetaType::UInt)
                value = QString::number(p.value().toLongLong());
            else
                value = QString::number(static_cast<qint64>(std::nearbyint(p.asFloat())));
        } else if (t == data::FieldType::Date || t == data::FieldType::DateTime) {
            // A time alone has no day to write: its marker stays.
            // The OLE automation date: days since 30 December 1899.
            const QDateTime at = p.asDateTime();
            // For example, 31 December 1899 at noon is 1.5 days and is written as 2; the time of
            // day only affects the rounding of the day.
            const double serial = QDate(1899, 12, 30).daysTo(at.date()) +
                                  at.time().msecsSinceStartOfDay() / 86400000.0;
            value = QString::number(static_cast<qint64>(std::nearbyint(serial)));
        } else if (data::isTextType(t)) {
            value = quotedLiteral(p.asString());
        } else {
            // Parameters of other types keep their marker in the text.
            continue;
        }
        const QString marker = QLatin1Char(':') + p.name();
        // Only the first occurrence of each marker is replaced, and it is found without regard to
        // case.
        const qsizetype at = out.indexOf(marker, 0, Qt::CaseInsensitive);
        if (at >= 0)
            out.replace(at, marker.size(), value);
    }
    return out;
}

void LookupButtonOptions::ExtraiParametros(const QString& text)
{
    FParametro.clear();
    const qsizetype last = text.size() - 1;  // the closing line break is never part of a name
    qsizetype i = 0;
    // For example, 'WHERE id = :id' followed by its line break yields id; a ':' with nothing after
    // it gives an empty name, which is skipped.
    while (i < last) {
        if (text[i] != QLatin1Char(':')) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < last && !endsName(text[j]))
            ++j;
        const QString name = text.mid(i + 1, j - i - 1).trimmed();
        if (!name.isEmpty())
            FParametro.add(name);
        i = j;
    }
}

// ---------------------------------------------------------------- TavPesquisa

TavPesquisa::TavPesquisa(QWidget* parent, const QString& name)
    : ui::SpeedButton(parent, name), FPalvorin(new LookupButtonOptions(this))
{
    setAutoRaise(true);
    // The operator's click runs the lookup first, then OnClick (Click does both).
    disconnect(this, &QToolButton::clicked, this, nullptr);
    connect(this, &QToolButton::clicked, this, [this] { ui::invoke([this] { Click(); }); });
}

TavPesquisa::~TavPesquisa()
{
    // The return edit gets its own exit handler back.
    FPalvorin->setReturn(nullptr);
}

void TavPesquisa::Param()
{
    if (OnParam)
        OnParam(this);
}

// Does the same as Param: it fires OnParam.
void TavPesquisa::ValidaParam()
{
    if (OnParam)
        OnParam(this);
}

void TavPesquisa::Click()
{
    LookupButtonOptions& o = *FPalvorin;
    Param();
    {
        TF_PesquisaGlobal_av dialog(window());
        // The dialog takes the options' width and keeps its own height.
        dialog.resize(o.Width(), dialog.height());
        dialog.qryPesquisa.setConnection(o.Connection());
        // Operator is passed one higher than its enum value.
        const QVariant value = dialog.Open(o.SubstituiParametros(o.SQLText()), o.Result(), o.Default(),
                                           static_cast<int>(o.Operator()) + 1, pgStyle::pgWordSearch,
                                           o.PacketRecords(), QString());
        // The dialog's rows are forgotten when the dialog goes away, whether or not a value was
        // picked.
        auto forget = qScopeGuard([&] { o.FClientDataSet = nullptr; });
        if (!data::isNull(value)) {
            o.FClientDataSet = &dialog.cdsPesquisa;
            ui::Edit* edit = o.Return();
            if (auto* bound = qobject_cast<DBEdit*>(edit)) {
                if (!bound->DataSource() || !bound->DataSource()->dataSet())
                    throw Exception(QStringLiteral("Missing DataSource"));
                data::ClientDataSet& ds = *bound->DataSource()->dataSet();
                // A bound edit takes the code through its dataset, which is put into editing first
                // when it was browsing.
                if (ds.state() == data::DataSetState::Browse)
                    ds.edit();
                ds.fieldByName(bound->DataField()).setValue(value);
            } else if (edit) {
                edit->setText(data::valueToString(value));
            }
            o.Codigo = value;
            o.PesquisaBanco = false;
            // Codigo set and PesquisaBanco off make BuscaDescricao read the description from the
            // dialog's rows.
            o.BuscaDescricao();
            if (edit)
                edit->setFocus();
        }
    }
    // OnClick runs after the lookup, also when nothing was picked.
    if (OnClick)
        OnClick();
}

}  // namespace arven
