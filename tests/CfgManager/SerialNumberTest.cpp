/*
 * Checks the manager's serial validation through the shared fixture. Only the first Length
 * characters count, and each must be a decimal digit, so an empty serial and a null one of length
 * zero both pass. With Verbose set, the check prints the first rejected character, as hex and as
 * itself.
 */
#include "CfgManagerFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class SerialNumberTest : public CfgManagerFixture
{
};
} // namespace

TEST_F(SerialNumberTest, OnlyDecimalDigitsAreValid)
{
    const struct
    {
        std::string Text;
        size_t Length;
        bool bValid;
    } Cases[] = {
        {"", 0, true},
        {"0", 1, true},
        {"12345678", 8, true},
        {"0123456789", 10, true},
        {"1234567a", 8, false},
        {"/", 1, false},
        {":", 1, false},
        {" 1234567", 8, false},
        {"-1234567", 8, false},
        {std::string(8, '\xFF'), 8, false},
        {std::string("1234\0"
                     "678",
                     8),
         8, false},
        {"12a", 2, true}, // only the first Length characters count
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE("\"" + Case.Text + "\" length " + std::to_string(Case.Length));
        EXPECT_EQ(Case.bValid, Manager().IsSerialValid(Case.Text.data(), Case.Length));
    }
    // With length zero no character is read, so even a null pointer counts as valid.
    EXPECT_TRUE(Manager().IsSerialValid(nullptr, 0));
}

TEST_F(SerialNumberTest, VerboseNamesTheFirstBadCharacterAndItsPlace)
{
    Options.Verbose = 1;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(Manager().IsSerialValid("0123456789ab", 12));
    // "0x61 @ a" gives the hex code and then the character of the first non-digit in
    // "0123456789ab".
    EXPECT_EQ("SN Invalidated By: 0x61 @ a\n", ::testing::internal::GetCapturedStdout());

    Options.Verbose = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(Manager().IsSerialValid("x", 1));
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
}
