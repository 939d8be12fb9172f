#pragma once
// The small database routines every window shares. Each runs one statement
// on the connection module's main connection with a statement object of its
// own, released also when the statement fails.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace arven {

// The database user of the session.
QString UsuarioBanco();
// The first column of the first row of "SELECT coluna FROM tabela WHERE
// chave = :1" (plus "AND (condicao)" when given) as text; null when no row.
// Table, column, key and condition come from the program, never from an
// operator; only the key value is bound.
QVariant BuscaValor(const QString& tabela, const QString& coluna, const QString& chave,
                    const QVariant& valor, const QString& condicao = {});
// A setting (column) of ARVEN.CONFIG_ARVEN in its own type; null when the
// table is empty.
QVariant ValorConfig(const QString& nome);
// The session's working company (0 when none).
int EmpresaAtual();
// The next value of a sequence; any failure becomes "Sequence X não existe!".
double ProximoSequencial(const QString& sequencia);
// The server's date and time.
QDateTime DataServidor();
// Clears / adds to one key list of the session-private ARVEN.CLAUSULA_IN.
void LimpaClausulaIn(int chave);
// The value goes to NUMERO, DATA or CARACTER by its type; any other type is
// refused with "Tipo de dado inválido!" before anything is sent.
void InsereClausulaIn(int chave, const QVariant& valor);
// The workstation's name in upper case (the remote-desktop client's name
// when the program runs in a terminal session); the own name is cut to
// 15 characters, as the workstation API reports it.
QString NomeComputador();

}  // namespace arven
