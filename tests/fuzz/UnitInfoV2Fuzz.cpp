// The record walk of a UnitInfoV2 from the network, and the address record
// written into it as the bridge does.
#include "FuzzInput.h"
#include "UnitInfoV2.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size)
{
    const std::vector<uint8_t> Message(pData, pData + Size);
    UnitInfoV2::HasValidFields(Message.data(), Message.size());
    const UnitInfoRecordScan_t Scan = UnitInfoV2::ScanRecords(Message.data(), Message.size());
    if (Scan.NotedCount > UnitInfoRecordScan_t::c_MaxNoted || Scan.NotedCount > Scan.RecordCount)
        __builtin_trap();
    for (size_t i = 0; i < Scan.NotedCount; ++i)
        if (Scan.Noted[i].Offset + 4 > Message.size())
            __builtin_trap();
    size_t Offset = 0;
    if (UnitInfoV2::FindAddressRecord(Message.data(), Message.size(), Offset) && Offset + 10 > Message.size())
        __builtin_trap();
    return 0;
}
