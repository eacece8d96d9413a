#ifndef T6MANAGER_NODEID_H
#define T6MANAGER_NODEID_H

#include <cstddef>
#include <cstdint>

// One row of the maker's part-number table: a unit of that part number
// announces ModelCode and ServiceType, and its node id carries ProductCode.
struct PartNumber_t
{
    const char* PartNumber; // 6 characters
    uint16_t ProductCode;   // 0xFFFF: the part yields no node id
    uint16_t Reserved;      // 0 in every row
    uint32_t ModelCode;
    uint32_t ServiceType;
};

constexpr size_t c_PartNumberCount = 7;
extern const PartNumber_t c_PartNumbers[c_PartNumberCount];

// The part number of this module.
extern const char* const c_ModulePartNumber; // "M52816"

// The node id of the unit with this part number and serial number, or
// 0xFFFFFFFF.
//
// The row is the first whose part number begins with PartNumber. The serial
// number's first 7 characters are read: a month 01 to 12, a year digit and a
// 4-digit sequence number (the caller has already checked that they are
// digits). The node id has bit 31 set, the product code's low 9 bits in bits
// 30-22, the sequence number's low 14 bits in bits 21-8, the month in bits 7-4
// and the year digit in bits 3-0.
//
// 0xFFFFFFFF when no row matches, the row's product code is 0xFFFF, the month
// or year digit is out of range, or Serial has fewer than 7 characters. Both
// texts must not be null.
uint32_t ComputeNodeId(const char* PartNumber, const char* Serial);

#endif
