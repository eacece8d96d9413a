#ifndef TESTS_PACKAGEMANAGEMENT_PACKAGEFIXTURE_H
#define TESTS_PACKAGEMANAGEMENT_PACKAGEFIXTURE_H

#include "ByteOrder.h"
#include "PackageBuilder.h"
#include "PackageFormat.h"

#include <cstring>
#include <memory>
#include <vector>

namespace PackageFixture
{
inline std::vector<uint8_t> Bytes(size_t Length, uint8_t Seed)
{
    // Appended, not written through an index: GCC 12 at -O3 vectorises an
    // indexed fill of a vector this small and then reports a write past the
    // allocation on a path that never runs.
    std::vector<uint8_t> Data;
    Data.reserve(Length);
    for (size_t i = 0; i < Length; ++i)
        Data.push_back(static_cast<uint8_t>(Seed + i * 7));
    return Data;
}

// A heap copy of exactly the package's size, so that the sanitizers catch a
// read of even one byte past the end.
struct ExactCopy_t
{
    explicit ExactCopy_t(const std::vector<uint8_t>& Package)
        : pBytes(new uint8_t[Package.size()]), Length(Package.size())
    {
        if (Length)
            std::memcpy(pBytes.get(), Package.data(), Length);
    }
    std::unique_ptr<uint8_t[]> pBytes;
    size_t Length;
};

constexpr size_t c_FirstPayload = PackageManagement::c_PackageHeaderLength;

inline void Put16(std::vector<uint8_t>& Package, size_t Offset, uint16_t Value)
{
    LittleEndian::Write16(Package.data() + Offset, Value);
}

inline void Put32(std::vector<uint8_t>& Package, size_t Offset, uint32_t Value)
{
    LittleEndian::Write32(Package.data() + Offset, Value);
}
} // namespace PackageFixture

#endif
