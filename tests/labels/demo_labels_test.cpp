// The demo plant's label layouts print whole labels: every placeholder of the
// text layout is filled at each resolution, the UTF-16 product name decoded.
#include "labels/zpl_layout.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/os/environment.h"
#include "platform/server/demo_plant.h"
#include "platform/server/suite_extensions.h"
#include "port_capture.h"
#include "session/global_library.h"
#include "tests/ui/ui_test_support.h"

#include <QTemporaryDir>

using namespace arven;
using namespace arven::labels_testing;

namespace {

class Station final : public os::Environment {
public:
    QString variable(const QString& name) const override
    {
        return name == QLatin1String("ClientName") ? clientName : QString();
    }
    QString computerName() const override { return QStringLiteral("SEM-ESTACAO"); }
    QString clientName;
};

}  // namespace

TEST(DemoLabels, TextLayoutPrintsSixLabelsPerCarcassAtEachResolution)
{
    ui::ensureApplication();
    QTemporaryDir dir;
    server::DemoOptions o;
    o.today = QDate(2024, 12, 13);
    o.hashCost = server::HashCost::Minimal;
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    const server::DemoPlant plant = server::createDemoDatabase(file, o);

    Station station;
    const os::Environment* previousEnv = os::setEnvironment(&station);
    Global_Library = new TGlobal_Library;
    Global_Library->setRolePassword(plant.rolePassword);
    data::Connection& c = Global_Library->DBXConnection;
    c.setDriverFactory(server::suiteDriverFactory());
    c.params().set(QStringLiteral("Database"), file);
    c.params().set(QStringLiteral("User_Name"), plant.logins.front().username);
    c.params().set(QStringLiteral("Password"), plant.logins.front().password);
    c.params().set(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
    c.open();

    TParametrosEtiquetaList params;
    QByteArray cracha;
    {
        data::Query carcass(&c);
        carcass.setSQL(QStringLiteral("SELECT CRACHA, DATA_ABATE FROM ARVEN_PEC.REGISTRO_ABATE WHERE CODIGO_EMPRESA = 1 "
                                      "AND PROCEDENCIA_FINAL IS NOT NULL ORDER BY ID_REGISTRO_ABATE"));
        carcass.open();
        ASSERT_FALSE(carcass.eof());
        params.Add({QStringLiteral("DATA_ABATE"), carcass.field(1).value(), data::FieldType::DateTime});
        params.Add({QStringLiteral("EMPRESA"), 1.0, data::FieldType::Float});
        params.Add({QStringLiteral("CRACHA"), carcass.field(0).value(), data::FieldType::String});
        cracha = carcass.field(0).asString().toUtf8();
    }

    const struct {
        const char* station;
        const char* bigFont;
    } cases[] = {{"BALANCA01", "^A0N,50,50"}, {"BALANCA02", "^A0N,74,74"}, {"ETIQ-CAMARA", "^A0N,148,148"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.station);
        station.clientName = QString::fromLatin1(k.station);
        CapturePorts ports;
        EXPECT_TRUE(ImprimirEtiquetaZPL(params, QStringLiteral("LPT1"), {}, nullptr, 1));
        ASSERT_EQ(ports.ports.size(), 6);
        for (const CapturedPort& p : ports.ports) {
            EXPECT_TRUE(p.bytes.startsWith("^XA^CI28\n"));
            EXPECT_TRUE(p.bytes.endsWith("^XZ\n\r\n"));
            EXPECT_FALSE(p.bytes.contains("<<")) << p.bytes.constData();
            EXPECT_TRUE(p.bytes.contains(k.bigFont));
            EXPECT_TRUE(p.bytes.contains("^FD" + cracha + "^FS"));
            EXPECT_TRUE(p.bytes.contains(QStringLiteral("^FDCARCAÇA BOVINA 牛肉^FS").toUtf8()));
        }
    }
    delete Global_Library;
    Global_Library = nullptr;
    os::setEnvironment(previousEnv);
}
