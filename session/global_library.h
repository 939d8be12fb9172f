#pragma once
// TGlobal_Library (unit U_Global_Library): the module's single connection module. It owns the main
// connection every statement of the module runs on, sets up each session
// right after it connects (role, language settings, company), keeps the
// shared grid styles and offers SetEmpresa and the notification log.
#include "platform/data/connection.h"
#include "session/grid_style_sheet.h"

#include <QObject>
#include <QString>

namespace arven {

class TGlobal_Library : public QObject {
public:
    explicit TGlobal_Library(QObject* owner = nullptr);
    ~TGlobal_Library() override;

    data::Connection DBXConnection;
    // A second connection that nothing opens; kept closed.
    data::Connection SQLconectionThreads;
    GridStyleSheet Default;
    GridStyleSheet Default2;

    // The role password is a setting of the module, never a literal; the
    // library hands it over before connecting. It is not logged or shown.
    void setRolePassword(const QString& password) { rolePassword_ = password; }

    // Makes `codigo_empresa` the session's working company, also for a
    // session made again after the server connection was lost.
    void SetEmpresa(double codigo_empresa);

    // Appends one entry to the daily notification log beside the host
    // program ("LogPDV/"): markers containing "INICIO" or "FIM" are written
    // alone, other messages after a time stamp.
    void SaveLog(const QString& msg, const QString& Nome);
    // The folder SaveLog writes to (tests point it elsewhere).
    void setLogFolder(const QString& folder) { logFolder_ = folder; }
    QString logFolder() const;

private:
    void DBXConnectionAfterConnect(data::Connection& c);

    QString rolePassword_;
    QString logFolder_;
};

// The library-wide reference to the connection module (owned by the library).
extern TGlobal_Library* Global_Library;

// The connection module's DBXConnection, where every statement of the module
// runs; throws when the module does not exist (the library is not loaded).
data::Connection* mainConnection();

}  // namespace arven
