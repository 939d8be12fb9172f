// What the block parser refuses: every construct it does not run is an
// error naming it with its position, never a silent skip.
#include "platform/sql/plsql_block.h"

#include "platform/data/errors.h"

#include <gtest/gtest.h>

using arven::EDatabaseError;
using arven::sql::isPlsqlBlock;
using arven::sql::PlsqlBlock;

namespace {

TEST(PlsqlParse, RecognisesBlocks)
{
    struct Case { const char* text; bool block; };
    const Case cases[] = {
        {"BEGIN ARVEN.SET_NLS_PARAMETERS; END;", true},
        {"  -- set-up\n  declare v number; begin null; end;", true},
        {"/* c */Begin null; End;", true},
        {"SELECT 1 FROM DUAL", false},
        {"BEGINNING", false},
        {"", false},
    };
    // Streaming the text names the case that failed.
    for (const Case& c : cases) EXPECT_EQ(isPlsqlBlock(QString::fromLatin1(c.text)), c.block) << c.text;
}

// Each case gives a word the message must contain and the 1-based position it must report. For
// example, in "DECLARE v NUMBER; BEGIN OPEN c;" the undeclared cursor c sits at column 30.
TEST(PlsqlParse, RefusesWhatItDoesNotRunNamingItAndWhere)
{
    struct Case { const char* text; const char* mentions; const char* where; };
    const Case cases[] = {
        {"BEGIN\n  LOOP NULL; END LOOP;\nEND;", "LOOP", "line 2, column 3"},
        {"BEGIN EXECUTE IMMEDIATE 'DROP TABLE X'; END;", "EXECUTE", "column 7"},
        {"BEGIN FOR r IN (SELECT 1 FROM DUAL) LOOP NULL; END LOOP; END;", "FOR", "column 7"},
        {"BEGIN v := 1; END;", "unknown variable V", "column 7"},
        {"DECLARE v NUMBER; BEGIN OPEN c; END;", "unknown cursor C", "column 30"},
        {"DECLARE r T%ROWTYPE; BEGIN NULL; END;", "ROWTYPE", "column 13"},
        {"BEGIN P(x => 1); END;", "named argument", "column 9"},
        {"BEGIN :x := 1; END;", ":x", "column 7"},
        {"BEGIN NULL; EXCEPTION WHEN DUP_VAL_ON_INDEX THEN NULL; END;", "DUP_VAL_ON_INDEX", "column 28"},
        {"BEGIN UPDATE T SET A = 1 RETURNING A INTO v; END;", "RETURNING", "column 26"},
        {"BEGIN SELECT 1 FROM DUAL; END;", "INTO", "column 7"},
        {"BEGIN NULL; END; SELECT 1 FROM DUAL", "after the end of the block", "column 18"},
        {"BEGIN NULL;", "missing END", "column 12"},
        {"BEGIN UPDATE T SET A = 1", "closing", "column 7"},
        {"BEGIN IF 1 = 1 THEN NULL; END; END;", "expected IF", "column 30"},
        {"BEGIN P('abc); END;", "unterminated text literal", "column 9"},
        {"BEGIN\n  P(q'[abc]); END;", "unterminated text literal", "line 2, column 5"},
        {"BEGIN <<done>> NULL; END;", "a label", "column 7"},
        {"BEGIN END;", "at least one statement", "column 7"},
        {"DECLARE c CONSTANT NUMBER; BEGIN NULL; END;", "needs a value", "column 26"},
        {"DECLARE c CONSTANT NUMBER := 1; BEGIN c := 2; END;", "constant", "column 39"},
        {"BEGIN RAISE; END;", "RAISE", "column 7"},
        {"SELECT 1 FROM DUAL", "BEGIN or DECLARE", "column 1"},
    };
    for (const Case& c : cases) {
        try {
            // parse refuses by throwing EDatabaseError, so reaching the next line means the text
            // was accepted.
            PlsqlBlock::parse(QString::fromLatin1(c.text));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EDatabaseError& e) {
            // The mention is matched case-insensitively, and the position text is matched exactly.
            EXPECT_TRUE(e.message().contains(QLatin1String(c.mentions), Qt::CaseInsensitive))
                << c.text << " -> " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.where))) << c.text << " -> " << e.message().toStdString();
        }
    }
}

// Deep nesting must end in an EDatabaseError, both for parenthesised expressions and for IF
// statements. Since 300 levels are refused and 50 pass, the limit lies between the two.
TEST(PlsqlParse, RefusesNestingBeyondItsLimitInsteadOfExhaustingTheStack)
{
    // This builds P( followed by 300 '(' characters, 1, then 300 ')' characters, which is balanced
    // and only too deep.
    const QString deep = QStringLiteral("BEGIN P(%1 1 %2); END;").arg(QString(300, QLatin1Char('(')), QString(300, QLatin1Char(')')));
    EXPECT_THROW(PlsqlBlock::parse(deep), EDatabaseError);
    const QString nested = QStringLiteral("BEGIN %1 NULL; %2 END;")
                               .arg(QStringLiteral("IF 1 = 1 THEN ").repeated(300), QStringLiteral("END IF; ").repeated(300));
    EXPECT_THROW(PlsqlBlock::parse(nested), EDatabaseError);
    const QString fine = QStringLiteral("BEGIN P(%1 1 %2); END;").arg(QString(50, QLatin1Char('(')), QString(50, QLatin1Char(')')));
    EXPECT_NO_THROW(PlsqlBlock::parse(fine));
}

// These forms must parse: binds as arguments, mixed-case dotted names, NVL with NEXTVAL, a
// trailing "/" line, %TYPE and DEFAULT declarations, END followed by a name, COMMIT WORK, and an
// END with no final semicolon.
TEST(PlsqlParse, AcceptsTheFormsTheWindowsSend)
{
    const char* const texts[] = {
        "BEGIN ARVEN.PKG_ARVEN.SET_EMPRESA(:empresa); END;",
        "Begin \n  Arven_Pec.Pkg_Registro_Abate.Classifica_cronologia(:id_registro_abate); \nEnd;",
        "BEGIN\n  INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, BANDA, MANUAL)\n"
        "  VALUES (ARVEN_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL, NVL(:banda, 'AB'), 1);\n  COMMIT;\nEND;",
        "BEGIN insert into arven_pcp.arquivos_grf_impressao values (arven_pcp.sq_arquivos_grf_impressao.nextval,"
        " :id_arquivos_grf, sysdate, trim(user)); commit; END;\n/",
        "DECLARE\n  v_x ARVEN_PEC.DIA.ID_DIA%TYPE;\n  v_y VARCHAR2(10) DEFAULT 'a';\nBEGIN\n  NULL;\nEND blk;",
        "BEGIN DELETE ARVEN.CLAUSULA_IN WHERE CHAVE = :Chave; COMMIT WORK; END",
    };
    // Only acceptance is checked here; running these blocks is covered elsewhere.
    for (const char* t : texts) EXPECT_NO_THROW(PlsqlBlock::parse(QString::fromLatin1(t))) << t;
}

}  // namespace
