/*
 * Checks that the URL key map holds exactly 18 entries, one for each value from 0 to 17, with key
 * 14 and two names fixed.
 */
#include "Korrin/URLKeys.h"

#include <gtest/gtest.h>

namespace {

TEST(URLKeys, EveryKeyHasItsOwnNameAndKey14IsTheEncoderAddress)
{
    EXPECT_EQ(14, Korrin::GET_LAME_URL);
    EXPECT_EQ("GET_LAME_URL", Korrin::g_UrlKeysMap.at(Korrin::GET_LAME_URL));
    EXPECT_EQ("FAQ_URL_menu", Korrin::g_UrlKeysMap.at(Korrin::FAQ_URL_menu));
    ASSERT_EQ(18u, Korrin::g_UrlKeysMap.size());
    for (int key = 0; key < 18; ++key)
        EXPECT_EQ(1u, Korrin::g_UrlKeysMap.count(static_cast<Korrin::URLKeys>(key))) << key;
}

} // namespace
