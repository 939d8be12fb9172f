// Runs the translation cases of translation_cases.txt: each case's Oracle
// statements run through the SQLite driver on a fresh database (after the
// file's common @setup) and the result rows of its last statement, or its
// error, are compared with the expected ones. See the file's header for
// the format.
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/data/value.h"
#include "platform/sql/sqlite_driver.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

using namespace arven;

namespace {

struct Case {
    QString name;
    int line = 0;
    QStringList setup;       // statements run first
    QStringList statements;  // the last one is checked
    QStringList params;      // NAME = value
    bool expectRows = false;
    QStringList header;
    QStringList types;
    std::vector<QStringList> rows;
    QString error;           // expected error fragment
};

QStringList splitStatements(const QStringList& lines)
{
    QStringList out;
    QString cur;
    for (const QString& l : lines) {
        if (l.trimmed() == QLatin1String("/")) {
            if (!cur.trimmed().isEmpty()) out << cur;
            cur.clear();
        } else {
            cur += l + QLatin1Char('\n');
        }
    }
    if (!cur.trimmed().isEmpty()) out << cur;
    return out;
}

// Cells separated by |; a cell in single quotes is exact ('' for a quote), others trimmed.
QStringList splitCells(const QString& line)
{
    QStringList cells;
    QString cur;
    bool inQuote = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\'')) {
            if (inQuote && i + 1 < line.size() && line[i + 1] == QLatin1Char('\'')) {
                cur += QLatin1String("''");
                ++i;
                continue;
            }
            inQuote = !inQuote;
            cur += c;
        } else if (c == QLatin1Char('|') && !inQuote) {
            cells << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    cells << cur;
    for (QString& s : cells) {
        s = s.trimmed();
        if (s.size() >= 2 && s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\'')))
            s = QStringLiteral("=") + s.mid(1, s.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    }
    return cells;
}

QString cellText(const QVariant& v)
{
    if (data::isNull(v)) return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::Double) return data::formatGeneral(v.toDouble());
    return v.toString();
}

bool cellMatches(const QString& expected, const QString& actual)
{
    if (expected.startsWith(QLatin1Char('='))) return actual == expected.mid(1);
    return actual == expected;
}

struct CaseFile {
    QStringList commonSetup;
    std::vector<Case> cases;
};

const CaseFile& caseFile()
{
    static const CaseFile f = [] {
        CaseFile cf;
        QFile file(QStringLiteral(ARVEN_TEST_DATA_DIR "/translation_cases.txt"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return cf;
        QTextStream in(&file);
        in.setEncoding(QStringConverter::Utf8);
        const QStringList lines = in.readAll().split(QLatin1Char('\n'));
        Case cur;
        bool inCase = false;
        QString section;
        QStringList buf;
        auto flushSection = [&] {
            if (section == QLatin1String("setup")) cur.setup = splitStatements(buf);
            else if (section == QLatin1String("sql")) cur.statements = splitStatements(buf);
            else if (section == QLatin1String("params")) {
                for (const QString& l : buf)
                    if (!l.trimmed().isEmpty()) cur.params << l.trimmed();
            } else if (section == QLatin1String("expect")) {
                cur.expectRows = true;
                bool first = true;
                for (const QString& l : buf) {
                    if (l.trimmed().isEmpty()) continue;
                    if (first) {
                        cur.header = splitCells(l);
                        for (QString& h : cur.header)
                            if (h.startsWith(QLatin1Char('='))) h = h.mid(1);
                        first = false;
                    } else if (l.trimmed() == QLatin1String("(no rows)")) {
                    } else {
                        cur.rows.push_back(splitCells(l));
                    }
                }
            } else if (section == QLatin1String("types")) {
                for (const QString& l : buf)
                    if (!l.trimmed().isEmpty()) cur.types = splitCells(l);
            }
            buf.clear();
        };
        auto flushCase = [&] {
            flushSection();
            if (!inCase) return;
            if (cur.name == QLatin1String("@setup")) cf.commonSetup = cur.statements;
            else cf.cases.push_back(cur);
            cur = Case();
        };
        for (int ln = 0; ln < lines.size(); ++ln) {
            const QString& l = lines[ln];
            if (l.startsWith(QLatin1String("#"))) continue;
            if (l.startsWith(QLatin1String("=== "))) {
                flushCase();
                inCase = true;
                cur.name = l.mid(4).trimmed();
                cur.line = ln + 1;
                section.clear();
                continue;
            }
            const QString t = l.trimmed();
            if (t == QLatin1String("setup:") || t == QLatin1String("sql:") || t == QLatin1String("params:")
                || t == QLatin1String("expect:") || t == QLatin1String("types:")) {
                flushSection();
                section = t.chopped(1);
                continue;
            }
            if (t.startsWith(QLatin1String("error:"))) {
                flushSection();
                section.clear();
                cur.error = t.mid(6).trimmed();
                continue;
            }
            buf << l;
        }
        flushCase();
        return cf;
    }();
    return f;
}

std::shared_ptr<sql::Extensions> testExtensions()
{
    auto ext = std::make_shared<sql::Extensions>();
    ext->addFunction(QStringLiteral("ARVEN.PKG_ARVEN.GET_EMPRESA"),
                     {[](sql::Session& s, const std::vector<QVariant>&) {
                          const QVariant v = s.variable(QStringLiteral("EMPRESA"));
                          return v.isValid() ? v : QVariant(12.0);
                      },
                      0, false});
    ext->addFunction(QStringLiteral("ARVEN.PERMISSAO_EMPRESA"),
                     {[](sql::Session&, const std::vector<QVariant>& a) {
                          return QVariant(data::valueToInteger(a.at(0)) == 12 ? 1 : 0);
                      },
                      1, true});
    ext->addFunction(QStringLiteral("ARVEN_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL"),
                     {[](sql::Session&, const std::vector<QVariant>& a) {
                          return QVariant(QStringLiteral("FAZENDA %1").arg(data::valueToInteger(a.at(0))));
                      },
                      1, true});
    ext->addCommandHandler([](sql::Session& s, const QString& st) {
        if (!st.trimmed().startsWith(QLatin1String("SET ROLE"), Qt::CaseInsensitive)) return false;
        s.setVariable(QStringLiteral("ROLE"), QStringLiteral("ARVEN_USER"));
        return true;
    });
    return ext;
}

void bindParam(data::Query& q, const QString& spec)
{
    const int eq = spec.indexOf(QLatin1Char('='));
    const QString name = spec.left(eq).trimmed();
    const QString v = spec.mid(eq + 1).trimmed();
    data::Param* pp = q.params().findParam(name);
    if (!pp) return;  // the parameter belongs to another statement of the case
    data::Param& p = *pp;
    if (v == QLatin1String("NULL")) {
        p.clear();
    } else if (v.startsWith(QLatin1String("DATE "))) {
        const QString d = v.mid(5).trimmed().mid(1).chopped(1);
        QDateTime dt = QDateTime::fromString(d, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) dt = QDateTime(QDate::fromString(d, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        p.setAsDateTime(dt);
    } else if (v.startsWith(QLatin1Char('\''))) {
        p.setAsString(v.mid(1).chopped(1).replace(QLatin1String("''"), QLatin1String("'")));
    } else if (v.contains(QLatin1Char('.'))) {
        p.setAsFloat(v.toDouble());
    } else {
        p.setAsInteger(v.toLongLong());
    }
}

class TranslationCase : public ::testing::TestWithParam<size_t> {};

TEST_P(TranslationCase, Runs)
{
    const CaseFile& cf = caseFile();
    const Case& c = cf.cases.at(GetParam());
    SCOPED_TRACE(QStringLiteral("translation_cases.txt:%1 %2").arg(c.line).arg(c.name).toStdString());
    sql::SqliteOptions opt;
    opt.extensions = testExtensions();
    opt.clock = [] { return QDateTime(QDate(2024, 12, 13), QTime(10, 30, 45)); };
    data::Connection conn(sql::sqliteDriverFactory(opt));
    conn.params().set(QStringLiteral("Database"), QStringLiteral(":memory:"));
    conn.params().set(QStringLiteral("User_Name"), QStringLiteral("arven_user"));
    conn.open();
    for (const QString& s : cf.commonSetup) ASSERT_NO_THROW(conn.execSQL(s)) << s.toStdString();
    for (const QString& s : c.setup) {
        try {
            conn.execSQL(s);
        } catch (const Exception& e) {
            FAIL() << "setup failed: " << e.message().toStdString() << "\n" << s.toStdString();
        }
    }
    ASSERT_FALSE(c.statements.isEmpty()) << "case without sql";
    for (int i = 0; i + 1 < c.statements.size(); ++i) {
        try {
            data::Query pre(&conn);
            pre.setSQL(c.statements[i]);
            for (const QString& p : c.params) bindParam(pre, p);
            pre.execSQL();
        } catch (const Exception& e) {
            FAIL() << "statement failed: " << e.message().toStdString() << "\n" << c.statements[i].toStdString();
        }
    }
    const QString last = c.statements.last();
    data::Query q(&conn);
    q.setSQL(last);
    for (const QString& p : c.params) bindParam(q, p);
    data::TraceRecorder trace(conn);
    try {
        if (c.expectRows) {
            q.open();
        } else {
            q.execSQL();
        }
    } catch (const Exception& e) {
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(e.message().contains(c.error, Qt::CaseInsensitive))
                << "error was: " << e.message().toStdString() << "\nexpected: " << c.error.toStdString();
            return;
        }
        FAIL() << "failed: " << e.message().toStdString() << "\n"
               << (trace.count() ? trace.entries().back().translated.toStdString() : std::string());
    }
    if (!c.error.isEmpty()) {
        FAIL() << "expected the error " << c.error.toStdString() << " but the statement ran:\n"
               << trace.entries().back().translated.toStdString();
    }
    if (!c.expectRows) return;
    const std::string translated = trace.count() ? trace.entries().back().translated.toStdString() : std::string();
    QStringList header;
    for (int i = 0; i < q.fieldCount(); ++i) header << q.field(i).fieldName();
    EXPECT_EQ(header.join(QStringLiteral(" | ")).toStdString(), c.header.join(QStringLiteral(" | ")).toStdString())
        << translated;
    if (!c.types.isEmpty()) {
        QStringList types;
        for (int i = 0; i < q.fieldCount(); ++i) types << data::fieldTypeName(q.field(i).dataType());
        EXPECT_EQ(types.join(QStringLiteral(" | ")).toStdString(), c.types.join(QStringLiteral(" | ")).toStdString())
            << translated;
    }
    size_t r = 0;
    while (!q.eof()) {
        QStringList actual;
        for (int i = 0; i < q.fieldCount(); ++i) actual << cellText(q.field(i).value());
        if (r < c.rows.size()) {
            const QStringList& exp = c.rows[r];
            bool ok = exp.size() == actual.size();
            for (int i = 0; ok && i < exp.size(); ++i) ok = cellMatches(exp[i], actual[i]);
            QStringList shown;
            for (const QString& a : actual) shown << QLatin1Char('\'') + a + QLatin1Char('\'');
            EXPECT_TRUE(ok) << "row " << r + 1 << ": got " << shown.join(QStringLiteral(" | ")).toStdString()
                            << "\nexpected " << exp.join(QStringLiteral(" | ")).toStdString() << "\n" << translated;
        }
        ++r;
        q.next();
    }
    EXPECT_EQ(r, c.rows.size()) << "row count\n" << translated;
}

std::vector<size_t> caseIndexes()
{
    std::vector<size_t> v;
    for (size_t i = 0; i < caseFile().cases.size(); ++i) v.push_back(i);
    return v;
}

std::string caseName(const ::testing::TestParamInfo<size_t>& info)
{
    QString n = caseFile().cases.at(info.param).name;
    QString out;
    for (QChar c : n) out += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QLatin1Char('_');
    return QStringLiteral("%1_%2").arg(info.param, 3, 10, QLatin1Char('0')).arg(out.left(60)).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, TranslationCase, ::testing::ValuesIn(caseIndexes()), caseName);

TEST(TranslationCaseFile, HasCases) { EXPECT_GT(caseFile().cases.size(), 50u); }

}  // namespace
