/*
 * Checks the text that PrintUsage writes to standard output, captured through gtest. The expected
 * strings show the layout: a "<name> Usage:" header, then per row a tab, the short name, a comma
 * when it exists, the long name right-aligned in 8 characters (10 in all when one name is
 * missing), the value name right-aligned in 8 inside angle brackets, the help text and any default
 * in square brackets, then one empty line. A name longer than its field widens the line instead of
 * being cut.
 */
#include "RecordingOptions.h"
#include "VexOptions.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <iostream>

using VexOptions::OptionDefinition_t;

namespace
{

std::string Usage(const OptionDefinition_t* pTable, size_t Rows, const std::string& Name)
{
    testing::internal::CaptureStdout();
    VexOptions::PrintUsage(pTable, Rows, Name);
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(PrintUsageTest, EveryColumnShapeIsLaidOut)
{
    const OptionDefinition_t Table[] = {
        {"a", "ab", "x", "Both names", Record<0>, nullptr},
        {"s", nullptr, nullptr, "Short only", Record<1>, nullptr},
        {nullptr, "long", "Value", "Long only", Record<2>, "dflt"},
        {nullptr, nullptr, nullptr, "Positional", Record<3>, nullptr},
        {"q", "quite-long-name", "LongerThanEight", nullptr, Record<4>, "d"},
        {"z", "zz", nullptr, nullptr, Record<5>, nullptr},
        {"", "", "", "", Record<6>, ""},
    };
    EXPECT_EQ("prog Usage:\n"
              "\ta,      ab\t<       x>\tBoth names\n"
              "\ts         \t          \tShort only\n"
              "\t      long\t<   Value>\tLong only [dflt]\n"
              "\t          \t          \tPositional\n"
              "\tq,quite-long-name\t<LongerThanEight>\t [d]\n"
              "\tz,      zz\t          \t\n"
              "\t,        \t<        >\t []\n"
              "\n",
              Usage(Table, sizeof(Table) / sizeof(Table[0]), "prog"));
}

// A row count of zero prints only the header and the closing empty line, even though the table has
// a row.
TEST(PrintUsageTest, CountZeroPrintsHeaderAndEmptyLine)
{
    const OptionDefinition_t Table[] = {{"h", "help", nullptr, "Help", Record<0>, nullptr}};
    EXPECT_EQ("./KBridge Usage:\n\n", Usage(Table, 0, "./KBridge"));
}

// Left alignment and a '*' fill left on std::cout must not change the layout; both are put back
// after the capture so later output is unaffected.
TEST(PrintUsageTest, StreamStateLeftOnStdoutDoesNotShiftColumns)
{
    const OptionDefinition_t Table[] = {{"e", "ethif", "Iface", "Interface", Record<0>, "eth1"}};
    std::cout << std::left << std::setfill('*');
    const std::string Text = Usage(Table, 1, "prog");
    std::cout << std::right << std::setfill(' ');
    EXPECT_EQ("prog Usage:\n\te,   ethif\t<   Iface>\tInterface [eth1]\n\n", Text);
}
