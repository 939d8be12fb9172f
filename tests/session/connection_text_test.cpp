/*
 * Checks that ConnectionText::parse maps name=value lines to serverName, userName, password and
 * defaultCompany whatever the letter case or line-break style, skips unknown or malformed lines,
 * and reads single-byte text in the plant's code page.
 */
#include "session/connection_text.h"

#include <gtest/gtest.h>

using arven::ConnectionText;

TEST(ConnectionTextParse, NamesInAnyCaseAndEveryLineBreak)
{
    const char* texts[] = {
        "SERVER NAME=/data/plant.db\r\nUSER NAME=op1\r\nPASSWORD=a=b\r\nDEFAULT COMPANY=12\r\n",
        "server name=/data/plant.db\nuser name=op1\npassword=a=b\ndefault company=12",
        "Server Name=/data/plant.db\rUser Name=op1\rPassword=a=b\rDefault Company=12\r",
    };
    // Each variant is streamed into the failure message, so a failed check shows which line-break
    // style broke.
    for (const char* raw : texts) {
        const ConnectionText t = ConnectionText::parse(QByteArray(raw));
        EXPECT_EQ(t.serverName(), "/data/plant.db") << raw;
        EXPECT_EQ(t.userName(), "op1") << raw;
        EXPECT_EQ(t.password(), "a=b") << raw;  // everything after the first '='
        EXPECT_EQ(t.defaultCompany(), "12") << raw;
    }
}

TEST(ConnectionTextParse, AbsentNamesAreEmptyAndOtherLinesIgnored)
{
    const ConnectionText t = ConnectionText::parse(QByteArray("SERVER NAME=x\nFOO=bar\ngarbage line\n"));
    EXPECT_EQ(t.serverName(), "x");
    EXPECT_TRUE(t.password().isEmpty());
    // No DEFAULT COMPANY line means hasDefaultCompany is false, not just an empty value.
    EXPECT_FALSE(t.hasDefaultCompany());
}

TEST(ConnectionTextParse, WindowsCodePageText)
{
    // 0xE3 is "ã" in the plant's single-byte code page.
    const ConnectionText t = ConnectionText::parse(QByteArray("USER NAME=jo\xE3o\n"));
    EXPECT_EQ(t.userName(), QString::fromUtf8("joão"));
}
