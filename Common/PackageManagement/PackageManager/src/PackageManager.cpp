/*
 * Validates a package held in memory and builds an entry for each payload found by walking its
 * payload area. The constructor copies the fixed 236-byte header and requires the header-length
 * and area-length fields to add up exactly to the buffer length. It then computes the header CRC
 * and, only if the header checks out, walks the area. Each CPayload copies its own header and
 * computes its CRCs when its sizes fit the remaining space. The walk rebuilds the area CRC from
 * those payload CRCs, IsValid compares it with the stored one, and the entries are kept only for a
 * valid package.
 */
#include "PackageManager.h"

#include "ByteOrder.h"
#include "Crc16.h"
#include "VexAssert.h"

#include <algorithm>
#include <cstring>

namespace PackageManagement
{
namespace
{
constexpr const char* c_Source = "Common/PackageManagement/PackageManager/src/PackageManager";
} // namespace

CPackageManager::CPayload::CPayload(const void* pData, size_t Available)
{
    VEX_ASSERT(pData, c_Source);
    m_pPayload = static_cast<const uint8_t*>(pData);
    // A short tail copies only what is there: with Available 10, ten bytes are copied and the rest
    // of m_Header stays zero, so every field read afterwards comes from the copy and never from
    // past the buffer.
    std::memcpy(m_Header, m_pPayload, std::min(Available, c_PayloadHeaderLength));

    // When the header length exceeds Available, m_pData stays null; SizesFit below implies
    // HeaderLength <= Available, so Crc16 never gets a null data pointer.
    const size_t HeaderLength = GetHeaderSize();
    if (HeaderLength <= Available)
        m_pData = m_pPayload + HeaderLength;

    // Below 2 the header CRC would cover a negative length; a payload that
    // does not fit the space left in the payload area must not be read past it.
    const bool SizesFit = Available >= c_PayloadHeaderLength && HeaderLength >= 2 &&
                          HeaderLength <= c_PayloadHeaderLength && GetDataSize() <= c_MaxPayloadDataLength &&
                          GetTotalSize64() <= Available;
    if (SizesFit)
    {
        m_DataCrc = Crc16(m_pData, GetDataSize());
        // The header CRC covers every header byte except the last two; with the required length of
        // 44 that stops just before the stored CRC at offset 42.
        m_HeaderCrc = Crc16(m_pPayload, HeaderLength - 2);
        m_bCrcsComputed = true;
    }
}

bool CPackageManager::CPayload::IsValid() const
{
    // Every field is read from the copied header. Example: header 44, data 5, padding 3 gives 52,
    // a multiple of 4; padding 2 would give 51 and fail.
    return m_bCrcsComputed && m_HeaderCrc == GetStoredHeaderCrc() && m_DataCrc == GetStoredDataCrc() &&
           std::memcmp(m_Header + c_PayloadMagicOffset, c_PayloadMagic, sizeof c_PayloadMagic) == 0 &&
           LittleEndian::Read16(m_Header + c_PayloadVersionOffset) == c_PayloadVersion &&
           GetHeaderSize() == c_PayloadHeaderLength && GetTotalSize64() % 4 == 0;
}

const char* CPackageManager::CPayload::GetPayload() const
{
    return reinterpret_cast<const char*>(m_pPayload);
}

const char* CPackageManager::CPayload::GetData() const
{
    return reinterpret_cast<const char*>(m_pData);
}

uint32_t CPackageManager::CPayload::GetTotalSize() const
{
    // Truncates to 32 bits; for a payload that passed its size checks the sum is at most 44 +
    // 0x800000 + 3, so nothing is lost.
    return static_cast<uint32_t>(GetTotalSize64());
}

uint64_t CPackageManager::CPayload::GetTotalSize64() const
{
    // Summed in 64 bits so an absurd data length cannot wrap: 44 + 0xFFFFFFF0 + 3 would wrap to 31
    // in 32 bits and look like a small payload.
    return static_cast<uint64_t>(GetHeaderSize()) + GetDataSize() + GetPadding();
}

uint16_t CPackageManager::CPayload::GetHeaderSize() const
{
    return LittleEndian::Read16(m_Header + c_PayloadHeaderLengthOffset);
}

uint32_t CPackageManager::CPayload::GetDataSize() const
{
    return LittleEndian::Read32(m_Header + c_PayloadDataLengthOffset);
}

uint32_t CPackageManager::CPayload::GetPadding() const
{
    // The top two flag bits give 0 to 3; flags 0xC0000000 give 3.
    return GetFlags() >> c_PayloadPaddingShift;
}

uint32_t CPackageManager::CPayload::GetFlags() const
{
    return LittleEndian::Read32(m_Header + c_PayloadFlagsOffset);
}

uint32_t CPackageManager::CPayload::GetComponentId() const
{
    return LittleEndian::Read32(m_Header + c_PayloadComponentIdOffset);
}

uint32_t CPackageManager::CPayload::GetValue8() const
{
    return LittleEndian::Read32(m_Header + c_PayloadValue8Offset);
}

uint32_t CPackageManager::CPayload::GetValue12() const
{
    return LittleEndian::Read32(m_Header + c_PayloadValue12Offset);
}

uint32_t CPackageManager::CPayload::GetValue16() const
{
    return LittleEndian::Read32(m_Header + c_PayloadValue16Offset);
}

std::pair<uint16_t, uint16_t> CPackageManager::CPayload::GetPair24() const
{
    return {LittleEndian::Read16(m_Header + c_PayloadPair24Offset),
            LittleEndian::Read16(m_Header + c_PayloadPair24Offset + 2)};
}

uint16_t CPackageManager::CPayload::GetStoredDataCrc() const
{
    return LittleEndian::Read16(m_Header + c_PayloadDataCrcOffset);
}

uint16_t CPackageManager::CPayload::GetStoredHeaderCrc() const
{
    return LittleEndian::Read16(m_Header + c_PayloadHeaderCrcOffset);
}

CPackageManager::CPackageManager(const void* pData, size_t Length)
{
    // Even exactly 236 bytes, a header with an empty payload area, is refused; m_pPackage then
    // stays null and IsValid is false.
    if (Length <= c_PackageHeaderLength)
        return;
    VEX_ASSERT(pData, c_Source);
    m_pPackage = static_cast<const uint8_t*>(pData);
    std::memcpy(m_Header, m_pPackage, c_PackageHeaderLength);

    // The header-length field places the payload area and sizes the header
    // CRC; the package is loaded only when it and the payload-area length
    // account for the buffer exactly, so neither can point outside it.
    const size_t HeaderLength = LittleEndian::Read16(m_Header + c_PackageHeaderLengthOffset);
    const size_t AreaLength = LittleEndian::Read32(m_Header + c_PayloadAreaLengthOffset);
    // Example: header length 236 and area length 64 load only a 300-byte buffer. The sum is done
    // in 64 bits so an area length near 2^32 cannot wrap to match.
    if (HeaderLength < 2 || static_cast<uint64_t>(HeaderLength) + AreaLength != Length)
        return;
    m_pPayloadArea = m_pPackage + HeaderLength;

    m_HeaderCrc = Crc16(m_pPackage, HeaderLength - 2);
    // With an unsound header the walk is skipped and no entries are listed; the area CRC is still
    // taken directly over the area bytes.
    if (!HeaderIsSound())
    {
        m_PayloadAreaCrc = Crc16(m_pPayloadArea, AreaLength);
        return;
    }
    // The payload-area CRC is assembled from the payload CRCs found while
    // walking, so that each byte of a large package is read once; the entries
    // are kept only if the package then proves valid.
    m_PayloadAreaCrc = WalkPayloadArea(AreaLength);
    // The walk has already filled m_Payloads, so the entries must be dropped here when the stored
    // area CRC does not match.
    if (!IsValid())
        m_Payloads.clear();
}

CPackageManager::~CPackageManager()
{
    m_Payloads.clear();
}

// Feeds each of the AreaLength bytes into the CRC once and in order, whatever the payloads
// contain, so the result can be compared with a CRC stored over the whole area.
uint16_t CPackageManager::WalkPayloadArea(size_t AreaLength)
{
    uint16_t AreaCrc = 0;
    size_t Offset = 0;
    while (Offset < AreaLength)
    {
        const uint8_t* pPayload = m_pPayloadArea + Offset;
        const size_t Available = AreaLength - Offset;
        // Every payload found gets an entry, valid or not; Payload refers to the newest element
        // and is used only before the next emplace_back, which may move the entries.
        m_Payloads.emplace_back(pPayload, Available);
        const CPayload& Payload = m_Payloads.back();

        // A payload that would run past the area, or that takes no room at
        // all, ends the walk: there is no sound place for a next one.
        const uint64_t TotalSize = Payload.GetTotalSize64();
        // The remaining bytes still go into the CRC so it covers the whole area. A total of 0 (all
        // size fields zero) would leave Offset unchanged and loop forever.
        if (Available < c_PayloadHeaderLength || TotalSize == 0 || TotalSize > Available)
            return Crc16Update(AreaCrc, pPayload, Available);

        // Example: header 44, data 10, padding 2: combine the header CRC over 42 bytes, add the 2
        // stored CRC bytes, combine the data CRC over 10 bytes, add the 2 padding bytes, then
        // advance by 56.
        if (Payload.m_bCrcsComputed)
        {
            const size_t HeaderLength = Payload.GetHeaderSize();
            const size_t DataLength = Payload.GetDataSize();
            // What remains is the padding, 0 to 3 bytes.
            const size_t Tail = static_cast<size_t>(TotalSize) - HeaderLength - DataLength;
            AreaCrc = Crc16Combine(AreaCrc, Payload.m_HeaderCrc, HeaderLength - 2);
            AreaCrc = Crc16Update(AreaCrc, pPayload + HeaderLength - 2, 2);
            AreaCrc = Crc16Combine(AreaCrc, Payload.m_DataCrc, DataLength);
            AreaCrc = Crc16Update(AreaCrc, pPayload + HeaderLength + DataLength, Tail);
        }
        else
            AreaCrc = Crc16Update(AreaCrc, pPayload, static_cast<size_t>(TotalSize));
        // Each pass advances by at least 1 and by no more than Available, so Offset ends exactly
        // at AreaLength.
        Offset += static_cast<size_t>(TotalSize);
    }
    return AreaCrc;
}

bool CPackageManager::HeaderIsSound() const
{
    // All checks read the copied header; the text field at offsets 4 to 36 is not checked.
    return std::memcmp(m_Header + c_PackageMagicOffset, c_PackageMagic, sizeof c_PackageMagic) == 0 &&
           std::memcmp(m_Header + c_PackageLineEndOffset, c_PackageLineEnd, sizeof c_PackageLineEnd) == 0 &&
           LittleEndian::Read16(m_Header + c_PackageVersionOffset) == c_PackageVersion &&
           LittleEndian::Read32(m_Header + c_PayloadAreaLengthOffset) % 4 == 0 &&
           m_HeaderCrc == LittleEndian::Read16(m_Header + c_PackageHeaderCrcOffset);
}

bool CPackageManager::IsValid() const
{
    // Both pointers are set only after the length check in the constructor succeeds, so a refused
    // buffer always gives false.
    return m_pPackage && m_pPayloadArea && HeaderIsSound() &&
           m_PayloadAreaCrc == LittleEndian::Read16(m_Header + c_PayloadAreaCrcOffset);
}

size_t CPackageManager::GetPayloadCount() const
{
    return m_Payloads.size();
}

CPackageManager::CPayload& CPackageManager::operator[](size_t PayloadNumber)
{
    VEX_ASSERT(PayloadNumber < m_Payloads.size(), c_Source);
    return m_Payloads[PayloadNumber];
}

uint32_t CPackageManager::GetValue44() const
{
    return LittleEndian::Read32(m_Header + c_PackageValue44Offset);
}

uint32_t CPackageManager::GetValue48() const
{
    return LittleEndian::Read32(m_Header + c_PackageValue48Offset);
}

uint32_t CPackageManager::GetValue52() const
{
    return LittleEndian::Read32(m_Header + c_PackageValue52Offset);
}

std::pair<uint16_t, uint16_t> CPackageManager::GetPair56() const
{
    return {LittleEndian::Read16(m_Header + c_PackagePair56Offset),
            LittleEndian::Read16(m_Header + c_PackagePair56Offset + 2)};
}

uint32_t CPackageManager::GetValue60() const
{
    return LittleEndian::Read32(m_Header + c_PackageValue60Offset);
}

const uint8_t* CPackageManager::GetByteArea() const
{
    // Points into the reader's own copy, so it stays usable as long as the reader does,
    // independent of the package buffer.
    return m_Header + c_PackageByteAreaOffset;
}
} // namespace PackageManagement
