/*
 * Checks that the translation of Matrix starts at byte 20, after alignment padding.
 */
#include "foundation/types.h"

#include <gtest/gtest.h>

TEST(TypesTest, MatrixKeepsItsLayout)
{
    Matrix m{};
    EXPECT_EQ(reinterpret_cast<char*>(&m.t[0]) - reinterpret_cast<char*>(&m), 20);
}
