/*
 * Checks that redactSecrets replaces whatever follows IDENTIFIED BY with *** in any letter case,
 * spacing or quoting, and leaves other statements unchanged.
 */
#include "platform/data/statement_trace.h"

#include <gtest/gtest.h>

using namespace arven::data;

TEST(TraceRedaction, HidesRolePasswordsWhateverTheCase)
{
    EXPECT_EQ(redactSecrets("SET ROLE ARVEN_USER IDENTIFIED BY ABC123XYZ"), "SET ROLE ARVEN_USER IDENTIFIED BY ***");
    EXPECT_EQ(redactSecrets("set role arven_user identified   by \"Se cret\""), "set role arven_user identified   by ***");
    EXPECT_EQ(redactSecrets("SELECT 1 FROM DUAL"), "SELECT 1 FROM DUAL");
}
