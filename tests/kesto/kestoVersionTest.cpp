/*
 * Checks that kesto.h on its own gives callers the version string.
 */
#include <kesto/kesto.h>

#include <gtest/gtest.h>

#include <cstring>

TEST(kestoVersionTest, UmbrellaHeaderGivesTheVersion)
{
    EXPECT_STREQ(kesto_version(), "0.1.0");
}
