/*
 * Checks that classOfCode turns the code of each class index below ClassCount back into that
 * index, and that 15 has a class while its neighbours 14 and 16 have none.
 */
#include "model/countries.h"

#include <gtest/gtest.h>

namespace rivure {
namespace {

TEST(ClassOfCode, IsTheClassWhoseCodeItIs) {
    for (int classIndex = 0; classIndex < ClassCount; ++classIndex)
        EXPECT_EQ(classOfCode(ClassCode(classIndex)), classIndex) << ClassNames[classIndex];
    EXPECT_EQ(classOfCode(15), 11); // Transport
    for (const int code : {11, 12, 13, 14, 16, 255})
        EXPECT_FALSE(classOfCode(static_cast<std::uint8_t>(code))) << code;
}

} // namespace
} // namespace rivure
