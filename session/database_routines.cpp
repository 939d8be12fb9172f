/*
 * Runs the shared one-statement lookups on the connection module's connection. Each routine takes
 * its connection from mainConnection(), which throws when Global_Library is null, so none of them
 * builds a statement without the module. Each routine runs its own local query, reads its answer
 * from the first row and returns it. LimpaClausulaIn and InsereClausulaIn work as a pair on
 * ARVEN.CLAUSULA_IN, clearing one key's rows and adding rows under the same key.
 */
#include "session/database_routines.h"

#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/os/environment.h"
#include "session/global_library.h"

namespace arven {

QString UsuarioBanco()
{
    data::Query q(mainConnection());
    q.setSQL(QStringLiteral("SELECT USER FROM DUAL"));
    q.open();
    return q.fieldByName(QStringLiteral("USER")).asString();
}

QVariant BuscaValor(const QString& tabela, const QString& coluna, const QString& chave,
                    const QVariant& valor, const QString& condicao)
{
    // Only the key value is bound as :1; the other names enter the text as given. BuscaValor("T",
    // "NOME", "COD", 7, "ATIVO = 1") gives SELECT NOME FROM T WHERE COD = :1 plus AND (ATIVO = 1),
    // and the parentheses keep an OR inside the condition from widening the key match.
    QStringList lines{QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ") + tabela
                      + QStringLiteral(" WHERE ") + chave + QStringLiteral(" = :1")};
    if (!condicao.isEmpty()) lines << QStringLiteral("AND (") + condicao + QStringLiteral(")");
    data::Query q(mainConnection());
    q.setSQL(lines);
    q.paramByName(QStringLiteral("1")).setValue(valor);
    q.open();
    // No row gives a null QVariant; a found row always comes back as text through asString, even
    // from a numeric column.
    if (q.eof()) return {};
    return q.field(0).asString();
}

QVariant ValorConfig(const QString& nome)
{
    data::Query q(mainConnection());
    q.setSQL(QStringLiteral("SELECT ") + nome + QStringLiteral(" FROM ARVEN.CONFIG_ARVEN"));
    q.open();
    if (q.eof()) return {};
    // Unlike BuscaValor, the value keeps the field's own type, and only the first row of the table
    // is read.
    return q.fieldByName(nome).value();
}

int EmpresaAtual()
{
    data::Query q(mainConnection());
    q.setSQL(QStringLiteral("select ARVEN.PKG_ARVEN.Get_Empresa EMPRESA from dual"));
    q.open();
    return static_cast<int>(q.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

double ProximoSequencial(const QString& sequencia)
{
    const QString nome = sequencia.trimmed();
    try {
        // The name is the program's own; still, only a plain (qualified)
        // identifier may reach the statement text.
        for (QChar c : nome) {
            // Letters, digits, _, . and $ pass, so "ARVEN.SEQ_LOTE" is accepted and "SEQ;X" is
            // refused; an empty name passes the loop and is caught by the check that follows.
            if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('$')))
                throw Exception(QStringLiteral("invalid sequence name"));
        }
        if (nome.isEmpty()) throw Exception(QStringLiteral("invalid sequence name"));
        data::Query q(mainConnection());
        q.setSQL(QStringLiteral("SELECT ") + nome + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        q.open();
        return q.fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (const std::exception&) {
        // The message carries the trimmed name, so " SEQ_X " reports as SEQ_X.
        throw Exception(QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!"));
    }
}

QDateTime DataServidor()
{
    data::Query q(mainConnection());
    q.setSQL(QStringLiteral("SELECT SYSDATE Data FROM DUAL"));
    q.open();
    // The value is copied into a local before close, so the query can be closed before the result
    // is returned.
    const QDateTime d = q.fieldByName(QStringLiteral("Data")).asDateTime();
    q.close();
    return d;
}

void LimpaClausulaIn(int chave)
{
    data::Query q(mainConnection());
    q.setSQL(QStringLiteral("DELETE ARVEN.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.paramByName(QStringLiteral("Chave")).setAsInteger(chave);
    q.execSQL();
}

void InsereClausulaIn(int chave, const QVariant& valor)
{
    QString coluna;
    // A null QVariant is treated as UnknownType and reaches the default branch, so it is refused
    // before any query is built. An int 5 builds INSERT INTO ARVEN.CLAUSULA_IN ( CHAVE , NUMERO )
    // VALUES ( :CHAVE , :DADOS ).
    switch (valor.isNull() ? QMetaType::UnknownType : valor.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        coluna = QStringLiteral("NUMERO ) ");
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        coluna = QStringLiteral("DATA )");
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        coluna = QStringLiteral("CARACTER ) ");
        break;
    default:
        throw Exception(QStringLiteral("Tipo de dado inválido!"));
    }
    data::Query q(mainConnection());
    q.setSQL(QStringList{QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN ( CHAVE , "), coluna,
                         QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    QVariant v = valor;
    // Byte arrays are read as Latin-1 and a QChar becomes a one-character string, so the CARACTER
    // cases always bind a QString.
    if (v.typeId() == QMetaType::QByteArray) v = QString::fromLatin1(v.toByteArray());
    if (v.typeId() == QMetaType::QChar) v = QString(v.toChar());
    q.paramByName(QStringLiteral("DADOS")).setValue(v);
    q.execSQL();
}

QString NomeComputador()
{
    const QString cliente = os::environment().variable(QStringLiteral("ClientName"));
    const QString t = cliente.trimmed();
    // The station's own name is used when ClientName is blank, "Console" or "MS Sans Serif",
    // shorter than 4 characters after trimming, or holds '?' or U+00FF. For example, "ab" falls
    // back to the own name.
    const bool useOwnName = t.isEmpty() || t == QLatin1String("Console") || t == QLatin1String("MS Sans Serif")
        || t.size() < 4 || cliente.contains(QLatin1Char('?')) || cliente.contains(QChar(0x00FF));
    if (useOwnName) return os::environment().computerName().left(15).toUpper();
    // The client name is returned as read, blanks included, and only upper-cased.
    return cliente.toUpper();
}

}  // namespace arven
