/*
 * Checks the conversion between the single-byte code page and UTF-8: each byte from 1 to 255
 * survives a round trip, and Utf8ToCp1252 gives nullopt for text it cannot map.
 */
#include "data/Cp1252.h"

#include <gtest/gtest.h>

namespace plr {
namespace {

TEST(Cp1252, EveryByteSurvivesTheRoundTripThroughUnicode) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, CharactersOutsideTheCodePageAreRefused) {
    // Characters the code page has come back as their single bytes.
    EXPECT_EQ(Utf8ToCp1252("Caf\xc3\xa9 \xe2\x82\xac"), std::string("Caf\xe9 \x80"));
    EXPECT_EQ(Utf8ToCp1252("\xe4\xb8\xad"), std::nullopt);     // a Chinese character
    EXPECT_EQ(Utf8ToCp1252("\xf0\x9f\x99\x82"), std::nullopt); // an emoji
    EXPECT_EQ(Utf8ToCp1252("bad \xc3"), std::nullopt);         // cut-off UTF-8
}

} // namespace
} // namespace plr
