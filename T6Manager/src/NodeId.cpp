/*
 * Turns a part number and a serial number into a node id. The part number picks a row of
 * c_PartNumbers for its product code, and the serial's month, year digit and sequence number are
 * packed beside that code.
 */
#include "NodeId.h"

#include "VexAssert.h"

#include <cstring>

namespace
{
const char* const c_Source = "src/CfgManager";

constexpr uint32_t c_NoNodeId = 0xFFFFFFFF;
constexpr uint16_t c_NoProductCode = 0xFFFF;
constexpr size_t c_SerialDigitsUsed = 7;

uint32_t Digit(char Character)
{
    return static_cast<uint32_t>(Character - '0');
}

bool IsDigit(char Character)
{
    return Character >= '0' && Character <= '9';
}
} // namespace

const PartNumber_t c_PartNumbers[c_PartNumberCount] = {
    {"C52567", 0x012E, 0, 76, 40}, {"M52703", 0x012E, 0, 76, 40}, {"M52701", 0x012E, 0, 76, 40},
    {"C52701", 0x0137, 0, 82, 40}, {"M52702", 0x0137, 0, 82, 40}, {"386140", 0x0138, 0, 83, 42},
    {"M52816", 0x012F, 0, 77, 41},
};

const char* const c_ModulePartNumber = "M52816";

uint32_t ComputeNodeId(const char* PartNumber, const char* Serial)
{
    VEX_ASSERT(PartNumber, c_Source);
    VEX_ASSERT(Serial, c_Source);

    const PartNumber_t* pRow = nullptr;
    const size_t PartLength = std::strlen(PartNumber);
    for (const PartNumber_t& Row : c_PartNumbers)
    {
        // Only PartLength characters are compared, so a prefix such as "M528" matches "M52816";
        // the first matching row in table order wins.
        if (std::strncmp(Row.PartNumber, PartNumber, PartLength) == 0)
        {
            pRow = &Row;
            break;
        }
    }
    if (pRow == nullptr || pRow->ProductCode == c_NoProductCode)
        return c_NoNodeId;

    // A shorter serial would have the sequence number read past its end.
    if (::strnlen(Serial, c_SerialDigitsUsed) < c_SerialDigitsUsed)
        return c_NoNodeId;
    if (!IsDigit(Serial[0]) || !IsDigit(Serial[1]) || !IsDigit(Serial[2]))
        return c_NoNodeId;
    // A serial starting "13" gives month 13 and one starting "00" gives month 0; both are refused.
    const uint32_t Month = 10 * Digit(Serial[0]) + Digit(Serial[1]);
    if (Month < 1 || Month > 12)
        return c_NoNodeId;
    const uint32_t Year = Digit(Serial[2]);
    const uint32_t Sequence =
        1000 * Digit(Serial[3]) + 100 * Digit(Serial[4]) + 10 * Digit(Serial[5]) + Digit(Serial[6]);

    // Example: part "M52816" (product code 0x012F) and serial "0341234" give month 3, year 4 and
    // sequence 1234 (0x4D2), so 0x80000000 | 0x4BC00000 | 0x4D200 | 0x30 | 0x4 = 0xCBC4D234.
    return 0x80000000u | ((pRow->ProductCode & 0x1FFu) << 22) | ((Sequence & 0x3FFFu) << 8) | (Month << 4) | Year;
}
