// A package file as Pakunwrap reads it: the header, then every payload.
#include "FuzzInput.h"
#include "PackageManager.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size)
{
    // An exact heap copy, so that a read one byte past the end is caught.
    std::vector<uint8_t> Package(pData, pData + Size);
    PackageManagement::CPackageManager Reader(Package.data(), Package.size());
    if (!Reader.IsValid())
        return 0;
    volatile uint32_t Sink = 0;
    for (size_t i = 0; i < Reader.GetPayloadCount(); ++i)
    {
        const auto& Payload = Reader[i];
        if (!Payload.IsValid())
            continue;
        // Everything the reader vouches for must lie inside the package.
        const char* pWhole = Payload.GetPayload();
        for (size_t j = 0; j < Payload.GetTotalSize(); ++j)
            Sink = Sink + static_cast<uint8_t>(pWhole[j]);
        const char* pBytes = Payload.GetData();
        for (size_t j = 0; j < Payload.GetDataSize(); ++j)
            Sink = Sink + static_cast<uint8_t>(pBytes[j]);
        Sink = Sink + Payload.GetComponentId() + Payload.GetFlags() + Payload.GetTotalSize();
    }
    return 0;
}
