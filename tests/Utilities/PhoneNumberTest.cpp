/*
 * Checks that PhoneNumber::international turns numbers as people type them into one plus-prefixed
 * international form, with 233 as the default country code. It gives no value for anything that is
 * not one plain number.
 */
#include "Utilities/PhoneNumber.h"

#include <gtest/gtest.h>

TEST(PhoneNumber, InternationalForm)
{
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {"0244 000 111", "+233244000111"},
        {"024-400-0111", "+233244000111"},
        {"244000111", "+233244000111"},
        {"233244000111", "+233244000111"},
        {"+44 (20) 7946.0000", "+442079460000"},
        {"0044 20 7946 0000", "+442079460000"},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"call me", std::nullopt},
        {"024 4000 111 ext 2", std::nullopt},
        {"0244;rm", std::nullopt},
        {"++233244", std::nullopt},
        {"٠٢٤٤", std::nullopt},
    };
    // The typed text is streamed into each failure message so the failing case is named.
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(PhoneNumber::international(typed, QStringLiteral("233")), expected) << typed.toStdString();
}
