/*
 * Lays out a package in memory. Build adds up each payload's header, data and padding to size one
 * zero-filled vector, writes the package header, then places each payload header and its data at a
 * running offset. Each payload is sealed with its CRCs as soon as its bytes are in place. The
 * package CRCs are computed last, because the payload-area CRC spans the sealed payloads.
 * CrcOfRange cuts every range at the end of the vector, so the static sealers can also be run over
 * a damaged package.
 */
#include "PackageBuilder.h"

#include "ByteOrder.h"
#include "Crc16.h"
#include "PackageFormat.h"
#include "VexAssert.h"

#include <algorithm>
#include <cstring>

namespace PackageManagement
{
namespace
{
constexpr const char* c_Source = "Pakwrap/src/PackageBuilder";

// Offset is first cut to the size, and Length to what remains after it, so a range past the end
// gives the CRC of fewer bytes, or of none, and nothing outside the vector is read; for example,
// with 100 bytes, Offset 90 and Length 20 cover bytes 90 to 99.
uint16_t CrcOfRange(const std::vector<uint8_t>& Bytes, size_t Offset, size_t Length)
{
    Offset = std::min(Offset, Bytes.size());
    Length = std::min(Length, Bytes.size() - Offset);
    return Crc16(Bytes.data() + Offset, Length);
}

// The outer % 4 turns a full 4 into 0: if header plus data come to 4k+1 bytes the padding is 3,
// and if they are already a multiple of 4 it is 0.
size_t PaddingFor(size_t DataLength)
{
    return (4 - (c_PayloadHeaderLength + DataLength) % 4) % 4;
}
} // namespace

void CPackageBuilder::AddPayload(uint32_t ComponentId, const std::vector<uint8_t>& Data, bool Strip)
{
    // The size limit is checked only here; Build does not check payload lengths again.
    VEX_ASSERT(Data.size() <= c_MaxPayloadDataLength, c_Source);
    m_Payloads.push_back({ComponentId, Data, Strip});
}

std::vector<uint8_t> CPackageBuilder::Build() const
{
    // The total is known before any byte is written, so the vector is sized once and never
    // reallocated, which keeps the raw pointers taken below valid.
    size_t AreaLength = 0;
    for (const Payload_t& Payload : m_Payloads)
        AreaLength += c_PayloadHeaderLength + Payload.Data.size() + PaddingFor(Payload.Data.size());

    // Zero-filled, so padding and any header field that Build never writes stay 0.
    std::vector<uint8_t> Package(c_PackageHeaderLength + AreaLength, 0);
    uint8_t* pHeader = Package.data();
    std::memcpy(pHeader + c_PackageMagicOffset, c_PackageMagic, sizeof c_PackageMagic);
    std::memcpy(pHeader + c_PackageLineEndOffset, c_PackageLineEnd, sizeof c_PackageLineEnd);
    LittleEndian::Write16(pHeader + c_PackageVersionOffset, c_PackageVersion);
    LittleEndian::Write16(pHeader + c_PackageHeaderLengthOffset, static_cast<uint16_t>(c_PackageHeaderLength));
    LittleEndian::Write32(pHeader + c_PayloadAreaLengthOffset, static_cast<uint32_t>(AreaLength));

    size_t Offset = c_PackageHeaderLength;
    for (const Payload_t& Payload : m_Payloads)
    {
        const size_t Padding = PaddingFor(Payload.Data.size());
        uint8_t* p = Package.data() + Offset;
        std::memcpy(p + c_PayloadMagicOffset, c_PayloadMagic, sizeof c_PayloadMagic);
        LittleEndian::Write16(p + c_PayloadVersionOffset, c_PayloadVersion);
        LittleEndian::Write16(p + c_PayloadHeaderLengthOffset, static_cast<uint16_t>(c_PayloadHeaderLength));
        LittleEndian::Write32(p + c_PayloadComponentIdOffset, Payload.ComponentId);
        // The flags field carries the padding count shifted up by c_PayloadPaddingShift, together
        // with the strip bit.
        LittleEndian::Write32(p + c_PayloadFlagsOffset, static_cast<uint32_t>(Padding) << c_PayloadPaddingShift |
                                                            (Payload.Strip ? c_PayloadFlag_Strip : 0));
        LittleEndian::Write32(p + c_PayloadDataLengthOffset, static_cast<uint32_t>(Payload.Data.size()));
        if (!Payload.Data.empty())
            std::memcpy(p + c_PayloadHeaderLength, Payload.Data.data(), Payload.Data.size());
        // Sealing comes after the header and data are written, because SealPayload reads the two
        // length fields back out of Package.
        SealPayload(Package, Offset);
        // This adds the same sum as the sizing loop, so the last payload ends exactly at
        // Package.size().
        Offset += c_PayloadHeaderLength + Payload.Data.size() + Padding;
    }
    // Last, since the area CRC covers the payload bytes and their freshly written CRCs.
    SealPackage(Package);
    return Package;
}

void CPackageBuilder::SealPayload(std::vector<uint8_t>& Package, size_t PayloadOffset)
{
    VEX_ASSERT(PayloadOffset + c_PayloadHeaderLength <= Package.size(), c_Source);
    uint8_t* p = Package.data() + PayloadOffset;
    // The lengths come from the stored fields, not from the builder, so a package whose fields
    // were changed afterwards can be resealed; a header length below 2 makes the header CRC range
    // empty.
    const size_t HeaderLength = LittleEndian::Read16(p + c_PayloadHeaderLengthOffset);
    const size_t DataLength = LittleEndian::Read32(p + c_PayloadDataLengthOffset);
    LittleEndian::Write16(p + c_PayloadDataCrcOffset, CrcOfRange(Package, PayloadOffset + HeaderLength, DataLength));
    LittleEndian::Write16(p + c_PayloadHeaderCrcOffset,
                          CrcOfRange(Package, PayloadOffset, HeaderLength >= 2 ? HeaderLength - 2 : 0));
}

void CPackageBuilder::SealPackage(std::vector<uint8_t>& Package)
{
    VEX_ASSERT(Package.size() >= c_PackageHeaderLength, c_Source);
    uint8_t* pHeader = Package.data();
    const size_t HeaderLength = LittleEndian::Read16(pHeader + c_PackageHeaderLengthOffset);
    // The length passed is the whole package size, which CrcOfRange cuts to everything after the
    // header; for example, a 64-byte header in a 1000-byte package gives 936 bytes.
    LittleEndian::Write16(pHeader + c_PayloadAreaCrcOffset, CrcOfRange(Package, HeaderLength, Package.size()));
    LittleEndian::Write16(pHeader + c_PackageHeaderCrcOffset,
                          CrcOfRange(Package, 0, HeaderLength >= 2 ? HeaderLength - 2 : 0));
}
} // namespace PackageManagement
