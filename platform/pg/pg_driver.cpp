// The PostgreSQL driver (pg_driver.h): opens a PgConn and makes the
// statement each Oracle text needs (pg_statement.cpp).
#include "platform/pg/pg_driver.h"

#include "platform/data/errors.h"
#include "platform/pg/pg_conn.h"

namespace arven::pg {

namespace {

class PgDriver : public data::Driver {
public:
    explicit PgDriver(PgOptions options) : options_(std::move(options)) {}
    ~PgDriver() override { close(); }

    void open(const data::ConnectionParams& params) override
    {
        close();
        auto conn = std::make_shared<PgConn>(options_);
        conn->open(params);
        conn_ = std::move(conn);
    }
    void close() override
    {
        if (conn_) {
            conn_->close();
            conn_.reset();
        }
    }
    bool isOpen() const override { return conn_ && conn_->isOpen(); }
    std::unique_ptr<data::DriverStatement> prepare(const QString& oracleText) override
    {
        return makeStatement(conn(), oracleText);
    }
    void startTransaction() override { conn()->startTransaction(); }
    void commit() override { conn()->commit(); }
    void rollback() override { conn()->rollback(); }
    bool inTransaction() const override { return conn_ && conn_->inTransaction(); }

private:
    const std::shared_ptr<PgConn>& conn() const
    {
        if (!conn_ || !conn_->isOpen()) throw EDatabaseError(QStringLiteral("Connection is not open"));
        return conn_;
    }
    PgOptions options_;
    std::shared_ptr<PgConn> conn_;
};

}  // namespace

bool isPostgresAddress(const QString& database)
{
    return database.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || database.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::unique_ptr<data::Driver> makePgDriver(PgOptions options) { return std::make_unique<PgDriver>(std::move(options)); }

void runServerScript(const QString& address, const QString& script)
{
    PgConn c(PgOptions{});
    data::ConnectionParams params;
    params.set(QStringLiteral("Database"), address);
    c.open(params);
    c.runRaw(script.toUtf8().constData());
    c.close();
}

data::Connection::DriverFactory pgDriverFactory(PgOptions options)
{
    return [options](const data::ConnectionParams&) { return makePgDriver(options); };
}

}  // namespace arven::pg
