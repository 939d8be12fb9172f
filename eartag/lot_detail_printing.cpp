// TF_ManutencaoBrincosDetalhe (unit U_ManutencaoBrincosDetalhe): the
// classification label button b_Imprime. Every ticked animal gets the labels
// of the company's layout (a ZPL text layout, composed in labels/, or a
// field-based layout built here from fixed-width fields) on the port chosen
// in the message window, and its slaughter records are marked as printed or
// as a second copy. The message window's "Visualizar" shows the same labels
// in the label preview without printing or marking anything.
#include "eartag/lot_detail_window.h"

#include "forms/message_window.h"
#include "labels/label_preview_window.h"
#include "labels/label_sink.h"
#include "labels/zpl_layout.h"
#include "zpl/zpl_object_store.h"
#include "platform/data/action_transaction.h"
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/os/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "session/database_routines.h"
#include "session/global_library.h"

#include <QHash>

namespace arven {

namespace {

// Trimmed as the old platform's Trim did: blanks and control characters.
QString trimBlanks(const QString& s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && s.at(begin).unicode() <= 0x20) ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 0x20) --end;
    return s.mid(begin, end - begin);
}

QString quotedIdentifier(QString name) { return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }
QString quotedLiteral(QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// The line a generated column belongs to: its name up to the first
// underscore (repeated names come back as "X1_1", "X1_2", ...).
QString lineKey(const QString& column)
{
    const qsizetype at = column.indexOf(QLatin1Char('_'));
    return at < 0 ? column : column.left(at);
}

// A generated column of a field-based layout: the layout's own literal, or
// a variable field's value from the database (its column for messages).
struct FieldColumn {
    bool fromDatabase = false;
    QString column;
};

using Line = std::vector<labels::LabelPiece>;

// A line trimmed of blanks and control characters at both ends, across its
// pieces (a piece trimmed away stays, empty).
void trimLine(Line& line)
{
    for (labels::LabelPiece& p : line) {
        qsizetype b = 0;
        while (b < p.text.size() && p.text.at(b).unicode() <= 0x20) ++b;
        p.text.remove(0, b);
        if (!p.text.isEmpty()) break;
    }
    for (auto p = line.rbegin(); p != line.rend(); ++p) {
        qsizetype e = p->text.size();
        while (e > 0 && p->text.at(e - 1).unicode() <= 0x20) --e;
        p->text.truncate(e);
        if (!p->text.isEmpty()) break;
    }
}

// The lines of the current row of a field-based layout's statement, each
// kept as the layout's literals and the values placed between them.
std::vector<Line> linesOf(const data::Query& q, const std::vector<FieldColumn>& columns)
{
    std::vector<Line> out;
    Line line;
    QString key = q.fieldCount() > 0 ? lineKey(q.field(0).fieldName()) : QString();
    for (int i = 0; i < q.fieldCount(); ++i) {
        const QString k = lineKey(q.field(i).fieldName());
        const FieldColumn kind = static_cast<size_t>(i) < columns.size() ? columns[static_cast<size_t>(i)] : FieldColumn{};
        const labels::LabelPiece piece{q.field(i).asString(), kind.fromDatabase, kind.column};
        if (k != key) {
            trimLine(line);
            out.push_back(std::move(line));
            line = {piece};
        } else {
            line.push_back(piece);
        }
        key = k;
    }
    trimLine(line);
    out.push_back(std::move(line));
    return out;
}

const QChar kCR(QLatin1Char('\r'));

// Printing and its preview refuse alike when no animal is ticked.
void tellNothingTicked()
{
    ui::MessageDlg(QStringLiteral("É necessário selecionar o(s) registro(s) que deseja imprimir as etiquetas."),
                   ui::DialogType::Error, ui::mbOK);
}

const QString kMarcaSegundaVia = QStringLiteral(
    "BEGIN\n"
    "  UPDATE ARVEN_PEC.REGISTRO_ABATE\n"
    "     SET SEGUNDA_VIA = 1,\n"
    "         USUARIO_SEGUNDA_VIA = TRIM(USER),\n"
    "         PROCEDENCIA_IMP_SEGUNDA_VIA = PROCEDENCIA_FINAL,\n"
    "         PROCEDENCIA_IMP_SEGUNDA_VIA_B = PROCEDENCIA_FINAL_B,\n"
    "         DATA_IMP_SEGUNDA_VIA = SYSDATE\n"
    "   WHERE SUBSTR(CRACHA,1,4) = SUBSTR(:CRACHA,1,4)\n"
    "     AND DATA_ABATE = :DATA_ABATE\n"
    "     AND CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "     AND NVL(IMPRIMIU,0) = 1;\n"
    "  IF SQL%ROWCOUNT = 0 THEN\n"
    "    UPDATE ARVEN_PEC.REGISTRO_ABATE\n"
    "       SET IMPRIMIU = 1,\n"
    "           PROCEDENCIA_IMPRESSAO = PROCEDENCIA_FINAL,\n"
    "           PROCEDENCIA_IMPRESSAO_B = PROCEDENCIA_FINAL_B,\n"
    "           SEGUNDA_VIA = 1,\n"
    "           USUARIO_SEGUNDA_VIA = TRIM(USER),\n"
    "           PROCEDENCIA_IMP_SEGUNDA_VIA = PROCEDENCIA_FINAL,\n"
    "           PROCEDENCIA_IMP_SEGUNDA_VIA_B = PROCEDENCIA_FINAL_B,\n"
    "           DATA_IMP_SEGUNDA_VIA = SYSDATE\n"
    "     WHERE SUBSTR(CRACHA,1,4) = SUBSTR(:CRACHA,1,4)\n"
    "       AND DATA_ABATE = :DATA_ABATE\n"
    "       AND CODIGO_EMPRESA = :CODIGO_EMPRESA;\n"
    "  END IF;\n"
    "END;\n");

const QString kMarcaImpressao = QStringLiteral(
    "UPDATE ARVEN_PEC.REGISTRO_ABATE\n"
    "   SET IMPRIMIU = 1, PROCEDENCIA_IMPRESSAO = PROCEDENCIA_FINAL, PROCEDENCIA_IMPRESSAO_B = PROCEDENCIA_FINAL_B\n"
    " WHERE SUBSTR(CRACHA,1,4) = SUBSTR(:CRACHA,1,4)\n"
    "   AND DATA_ABATE = :DATA_ABATE\n"
    "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA\n");

}  // namespace

void TF_ManutencaoBrincosDetalhe::buildLabelPrinting()
{
    Q_Campos = makeQuery(QStringLiteral("Q_Campos"), QStringLiteral(
        "SELECT R.ORDEM ORDEM_REGISTRO, L.ID_LAYOUT_EXP_CAMPO, L.ID_LAYOUT_EXP_REGISTRO, L.ORDEM, L.NOME, L.TIPO,\n"
        "       L.CONTEUDO, L.FORMATO, L.TAMANHO\n"
        "  FROM ARVEN_VEN.LAYOUT_EXP_CAMPO L, ARVEN_VEN.LAYOUT_EXP_REGISTRO R\n"
        " WHERE L.ID_LAYOUT_EXP_REGISTRO = R.ID_LAYOUT_EXP_REGISTRO\n"
        "   AND R.ID_LAYOUT_EXP = :ID_LAYOUT_EXP\n"
        " ORDER BY R.ORDEM, L.ORDEM\n"));
    Q_Campos->paramByName(QStringLiteral("ID_LAYOUT_EXP")).setDataType(data::FieldType::Integer);
    Q_SQL = makeQuery(QStringLiteral("Q_SQL"), QString());
    b_Imprime->OnClick = [this] { b_ImprimeClick(); };
}

std::vector<TF_ManutencaoBrincosDetalhe::EtiquetaRegistro> TF_ManutencaoBrincosDetalhe::registrosMarcados() const
{
    std::vector<EtiquetaRegistro> out;
    if (!cds_Brincos->active()) return out;
    const int id = cds_Brincos->fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).index();
    const int cracha = cds_Brincos->fieldByName(QStringLiteral("CRACHA")).index();
    const int imprimiu = cds_Brincos->fieldByName(QStringLiteral("IMPRIMIU")).index();
    const int pesagem = cds_Brincos->fieldByName(QStringLiteral("ID_CARCACA_PESAGEM")).index();
    // The record holding each id; reading it never moves the cursor or
    // posts a row being edited.
    QHash<QString, int> rowOf;
    for (int r = 0; r < cds_Brincos->recordCount(); ++r)
        rowOf.insert(data::valueToString(cds_Brincos->valueAt(r, id)), r);
    std::vector<QVariant> ids;
    for (int r : markedRecords()) ids.push_back(cds_Brincos->valueAt(r, id));
    for (const QVariant& key : ids) {
        const int r = rowOf.value(data::valueToString(key), -1);
        if (r < 0) continue;
        EtiquetaRegistro e;
        e.idRegistroAbate = data::valueToFloat(key);
        e.cracha = cds_Brincos->displayTextAt(r, cracha);
        e.imprimiu = static_cast<int>(data::valueToInteger(cds_Brincos->valueAt(r, imprimiu)));
        e.idCarcacaPesagem = cds_Brincos->valueAt(r, pesagem);
        out.push_back(e);
    }
    return out;
}

void TF_ManutencaoBrincosDetalhe::b_ImprimeClick()
{
    if (!lot_.selection.mayPrint) {
        ui::MessageBox(QStringLiteral("Atenção! Usuário sem permissão para imprimir Etiquetas através deste programa!") + kCR +
                           QStringLiteral("Verifique as permissões do Usuário no Cadastro de Entidades Aba "
                                          "\"Permissões\" - \"Produção\""),
                       QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    // A cell being edited is finished before the marks are read.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    if (ui::MessageDlg(QStringLiteral("Deseja imprimir a(s) etiqueta(s) do(s) registro(s) selecionado(s)?"),
                       ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    {
        // On OK it hands the port over and refills key lists 1 (pieces) and
        // 2 (bands). Closed any other way (the close box, Esc, "Cancelar")
        // the operator cancelled: nothing is printed or marked, and the
        // previous port and lists stay.
        TF_Mensagem7 mensagem(this);
        mensagem.Panel1->setCaption(QStringLiteral("Selecione a porta da Impressora                 "));
        mensagem.ComboBox1->setVisible(true);
        mensagem.p_manutencao = true;
        mensagem.OnPorta = [this](const QString& chosen) { porta = chosen; };
        mensagem.OnVisualizar = [this, &mensagem](const QString& chosen) { previewLabels(chosen, &mensagem); };
        if (mensagem.ShowModal() != ui::mrOk || !mensagem.vConfirmado) return;
    }
    repaint();

    int count = 0;
    for (const EtiquetaRegistro& registro : registrosMarcados()) {
        ++count;
        ImprimirEtiquetaCracha(registro);
    }
    if (count == 0) {
        tellNothingTicked();
        DTVGta->setFocus();
        return;
    }
    // The mark column is a constant of the animal list: the reload clears the ticks.
    RecarregaRegistros();
}

void TF_ManutencaoBrincosDetalhe::ImprimirEtiquetaCracha(const EtiquetaRegistro& registro)
{
    lblEtiquetas->setCaption(QStringLiteral("Gerando Etiquetas"));
    lblEtiquetas->setVisible(true);
    Gauge1->setVisible(true);
    ui::ProcessMessages();
    // Shown only while a record is being printed, whatever the outcome.
    struct HideProgress {
        TF_ManutencaoBrincosDetalhe& w;
        ~HideProgress()
        {
            w.lblEtiquetas->setVisible(false);
            w.Gauge1->setVisible(false);
        }
    } hide{*this};

    // The carcass's labels are one print action: the layout's use and the
    // records marked printed are stored together once the labels went out;
    // a print that fails marks nothing.
    data::ActionTransaction action(*mainConnection());
    labels::PortSink port(porta);
    composeEtiquetaCracha(registro, port, Gauge1, true);
    MarcarImpressao(trimBlanks(registro.cracha), registro.imprimiu, data::valueToFloat(lot_.selection.company),
                    lot_.selection.day);
    action.commit();
}

void TF_ManutencaoBrincosDetalhe::previewLabels(const QString& chosen, QWidget* owner)
{
    const std::vector<EtiquetaRegistro> registros = registrosMarcados();
    if (registros.empty()) {
        tellNothingTicked();
        return;
    }
    // The bytes the port would get, one job per label sent; a field-based
    // layout's output is one job per carcass and previews as the ZPL it
    // holds (plain text has no picture: its lines are listed).
    labels::BufferSink buffer(chosen);
    for (const EtiquetaRegistro& r : registros) composeEtiquetaCracha(r, buffer, nullptr, /*stampUsage=*/false);
    const QList<QByteArray> jobs(buffer.jobs().begin(), buffer.jobs().end());
    // Graphics the printer was sent are recalled; what the labels
    // themselves download stays in the preview, as none of it was sent.
    labels::ZplObjectStore memory = labels::printerStore(chosen);
    labels::showLabelPreview(jobs, labels::dpiForResolutionCode(labels::workstationResolutionCode()), &memory, owner);
}

void TF_ManutencaoBrincosDetalhe::bindLabelParams(const EtiquetaRegistro& registro)
{
    data::Query& q = *Q_SQL;
    // Every layout statement selects by the slaughter day; one without it
    // fails here with the parameter's error.
    q.paramByName(QStringLiteral("DATA_ABATE")).setAsDate(lot_.selection.day);
    if (data::Param* p = q.params().findParam(QStringLiteral("EMPRESA"))) {
        p->setDataType(data::FieldType::Float);
        p->setValue(lot_.selection.company);
    }
    if (data::Param* p = q.params().findParam(QStringLiteral("BANDA"))) p->setAsString(QStringLiteral("AB"));
    if (data::Param* p = q.params().findParam(QStringLiteral("CRACHA"))) p->setAsString(registro.cracha);
    if (data::Param* p = q.params().findParam(QStringLiteral("ID_CARCACA_PESAGEM"))) {
        p->setDataType(data::FieldType::Float);
        p->setValue(registro.idCarcacaPesagem);
    }
}

void TF_ManutencaoBrincosDetalhe::composeEtiquetaCracha(const EtiquetaRegistro& registro, labels::LabelSink& sink,
                                                        ui::Gauge* gauge, bool stampUsage)
{
    // The field-based statement is built anew for every record.
    TempSQL.clear();
    struct ClearTempSQL {
        QByteArray& text;
        ~ClearTempSQL() { text.clear(); }
    } clearTempSQL{TempSQL};

    // The lot list company's layout, read again for every carcass; the
    // parameters the editing rules keep (Q_Parametros) are not touched.
    data::Query& parameters = *lotCompanyParameters;
    parameters.close();
    parameters.paramByName(QStringLiteral("EMPRESA")).setValue(lot_.selection.company);
    parameters.open();
    if (parameters.eof()) {
        ui::MessageDlg(QStringLiteral("É necessário informar o layout e quantidade de etiquetas a ser impressa no programa "
                                      "\"Parâmetros Compra de Gado\" !"),
                       ui::DialogType::Warning, ui::mbOK);
        throw EAbort();
    }
    const int copias = static_cast<int>(parameters.fieldByName(QStringLiteral("QUANTIDADE_ETIQUETAS")).asInteger());
    const int idLayout =
        static_cast<int>(parameters.fieldByName(QStringLiteral("LAYOUT_ETIQUETA_CLASSIFICACAO")).asInteger());
    if (parameters.fieldByName(QStringLiteral("LAYOUT_ATIVO")).asInteger() == 0) {
        ui::MessageDlg(QStringLiteral("O Layout (") + QString::number(idLayout) +
                           QStringLiteral(") parametrizado nos Parâmetros de Compra Gado, encontrasse \"Inativo\", "
                                          "alterar o Layout no cadastro de Parâmetros de Compra Gado!"),
                       ui::DialogType::Warning, ui::mbOK);
        throw EAbort();
    }
    const bool textLayout = parameters.fieldByName(QStringLiteral("NOVO_LAYOUT")).asInteger() == 1;

    // No active layout gives an empty statement, which fails on opening.
    const QString layoutSql = data::valueToString(BuscaValor(QStringLiteral("ARVEN_VEN.LAYOUT_EXP"), QStringLiteral("SQL"),
                                                             QStringLiteral("ID_LAYOUT_EXP"), QString::number(idLayout),
                                                             QStringLiteral("ATIVO = 1")));
    // The stored statement is opened only as the one query it must be.
    if (!trimBlanks(layoutSql).isEmpty()) labels::checkLayoutStatement(layoutSql, idLayout);
    Q_SQL->setSQL(layoutSql);
    bindLabelParams(registro);
    Q_SQL->open();

    // The pieces and bands chosen in the message window filter a statement
    // that reports them; the first row says which filters it can take.
    QString statement = layoutSql;
    if (const data::Field* banda = Q_SQL->findField(QStringLiteral("BANDA"))) {
        const data::Field* origem = Q_SQL->findField(QStringLiteral("ORIGEM"));
        const bool filtraBanda = !Q_SQL->eof() && !banda->isNull();
        const bool filtraPeca = !Q_SQL->eof() && origem && !origem->isNull();
        if (filtraBanda || filtraPeca) {
            statement = QStringLiteral("SELECT T.* ") + kCR + QStringLiteral("  FROM (") + layoutSql +
                        QStringLiteral(" ) T") + kCR + QStringLiteral(" WHERE 1 = 1 ") + kCR;
            if (filtraBanda)
                statement += QStringLiteral(" AND to_char(BANDA)  IN (SELECT CARACTER FROM ARVEN.CLAUSULA_IN WHERE CHAVE = 2) ") + kCR;
            if (filtraPeca)
                statement += QStringLiteral(" AND ORIGEM IN (SELECT NUMERO FROM ARVEN.CLAUSULA_IN WHERE CHAVE = 1)   ");
        }
    }

    if (textLayout) {
        // The layout's statement and text decide how many labels come out.
        labels::composeZplLayout(gauge, *Q_SQL, statement, idLayout, sink, stampUsage);
    } else {
        printFieldLayout(registro, statement, copias, idLayout, sink, gauge, stampUsage);
    }
}

void TF_ManutencaoBrincosDetalhe::printFieldLayout(const EtiquetaRegistro& registro, const QString& statement, int copias,
                                                   int idLayout, labels::LabelSink& sink, ui::Gauge* gauge,
                                                   bool stampUsage)
{
    sink.beginLines();
    try {
        Q_Campos->close();
        Q_Campos->paramByName(QStringLiteral("ID_LAYOUT_EXP")).setAsInteger(idLayout);
        Q_Campos->open();
        // Which generated columns are the database's values: a field that
        // added a column to TempSQL added the next one.
        std::vector<FieldColumn> columns;
        for (; !Q_Campos->eof(); Q_Campos->next()) {
            const qsizetype before = TempSQL.size();
            MontarColunaLayout();
            if (TempSQL.size() != before)
                columns.push_back({Q_Campos->fieldByName(QStringLiteral("TIPO")).asString() == QLatin1String("V"),
                                   Q_Campos->fieldByName(QStringLiteral("CONTEUDO")).asString()});
        }

        // Without fields every row still gives one (empty) line.
        const QString full = TempSQL.isEmpty()
                                 ? QStringLiteral("SELECT NULL LINHA FROM (") + statement + QLatin1Char(')')
                                 : os::fromWindows1252(TempSQL) + QStringLiteral("   FROM (") + statement + QLatin1Char(')');
        Q_SQL->setSQL(full);
        bindLabelParams(registro);
        Q_SQL->open();
        std::vector<std::vector<Line>> rows;
        for (; !Q_SQL->eof(); Q_SQL->next()) rows.push_back(linesOf(*Q_SQL, columns));

        // Each copy is the whole result again. The values are placed over the
        // whole output at once, as the printer reads it (a field may run
        // across lines): each line's pieces, then its line end.
        std::vector<labels::LabelPiece> output;
        std::vector<size_t> lineEnds;  // index of each line's end piece
        for (int copia = 0; copia < copias; ++copia)
            for (const std::vector<Line>& lines : rows)
                for (const Line& line : lines) {
                    output.insert(output.end(), line.begin(), line.end());
                    lineEnds.push_back(output.size());
                    output.push_back({QStringLiteral("\r\n"), false, {}});
                }
        const std::vector<QString> placed = labels::placeDatabaseText(output, QString::number(idLayout));
        size_t piece = 0, lineIndex = 0;
        for (int copia = 0; copia < copias; ++copia) {
            if (gauge) {
                gauge->setProgress(0);
                gauge->setMaxValue(static_cast<int>(rows.size()));
            }
            for (const std::vector<Line>& lines : rows) {
                for (size_t n = 0; n < lines.size(); ++n, ++lineIndex) {
                    QString text;
                    for (; piece < lineEnds[lineIndex]; ++piece) text += placed[piece];
                    sink.line(text);
                    ++piece;  // the line end, which the sink writes
                }
                if (gauge) gauge->setProgress(gauge->Progress() + 1);
                ui::ProcessMessages();
            }
        }
        if (stampUsage) MarcarUtilizacaoLayout(idLayout);
    } catch (...) {
        sink.endLines(false);
        throw;
    }
    sink.endLines(true);
}

void TF_ManutencaoBrincosDetalhe::MontarColunaLayout()
{
    data::Query& campo = *Q_Campos;
    const QString n = campo.fieldByName(QStringLiteral("ORDEM_REGISTRO")).asString();
    const QString w = campo.fieldByName(QStringLiteral("TAMANHO")).asString();
    const QString c = campo.fieldByName(QStringLiteral("CONTEUDO")).asString();
    const QString f = campo.fieldByName(QStringLiteral("FORMATO")).asString();
    const bool literal = campo.fieldByName(QStringLiteral("TIPO")).asString() != QLatin1String("V");
    QString expression;
    if (literal) {
        expression = QStringLiteral("RPAD(") + quotedLiteral(c) + QStringLiteral(", ") + w;
    } else {
        // The column's type in the layout's own statement; a column it does
        // not return fails here.
        const data::FieldType type = Q_SQL->fieldByName(c).dataType();
        if (type == data::FieldType::Integer || type == data::FieldType::Float) {
            expression = QStringLiteral("RPAD(TRIM(TO_CHAR(") + quotedIdentifier(c) + QStringLiteral(", ") +
                         quotedLiteral(f) + QStringLiteral(", 'NLS_NUMERIC_CHARACTERS='',.''')), ") + w;
        } else if (type == data::FieldType::DateTime) {
            expression = QStringLiteral("RPAD(TO_CHAR(") + quotedIdentifier(c) + QStringLiteral(" , ") + quotedLiteral(f) +
                         QStringLiteral("), ") + w;
        } else if (type == data::FieldType::String) {
            expression = QStringLiteral("RPAD(") + quotedIdentifier(c) + QStringLiteral(", ") + w;
        } else {
            return;  // other types have no text form here: the layout formats them in its statement
        }
    }
    QString piece;
    if (TempSQL.isEmpty())
        piece = QStringLiteral("SELECT ");
    else
        piece = literal ? kCR + QStringLiteral(", ") : QStringLiteral(", ");
    TempSQL += os::toWindows1252(piece + expression + QStringLiteral(") AS X") + n);
}

void TF_ManutencaoBrincosDetalhe::MarcarImpressao(const QString& cracha, int imprimiu, double empresa,
                                                  const QDate& dataAbate)
{
    // Every slaughter record of the carcass (the badge's first four
    // characters) on the day and company.
    data::Query q(mainConnection());
    q.setSQL(imprimiu != 0 ? kMarcaSegundaVia : kMarcaImpressao);
    q.paramByName(QStringLiteral("CRACHA")).setAsString(cracha);
    q.paramByName(QStringLiteral("DATA_ABATE")).setAsDate(dataAbate);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
    q.execSQL();
}

}  // namespace arven
