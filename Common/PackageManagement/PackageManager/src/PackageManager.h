#ifndef PACKAGEMANAGEMENT_PACKAGEMANAGER_H
#define PACKAGEMANAGEMENT_PACKAGEMANAGER_H

#include "PackageFormat.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace PackageManagement
{
// Checks a package held in memory and lists its payloads. The reader works in
// place: it copies only the fixed-size headers, never payload data, and never
// reads a byte outside the buffer it was given, whatever the fields claim.
class CPackageManager
{
public:
    // One payload of the payload area, as found there. A plain value that
    // points into the package buffer; it owns no package bytes.
    class CPayload
    {
    public:
        // Reads the payload starting at pData. Available is the number of bytes
        // from pData to the end of the payload area; nothing beyond it is read.
        // Its CRCs are computed only when its header length (2 to 44), data
        // length (at most 8 MiB) and total size fit that space; otherwise it
        // stays an entry that fails its check. pData must not be null
        // (assertion "pData").
        CPayload(const void* pData, size_t Available);

        // True only if the sizes were acceptable, both computed CRCs equal the
        // stored ones, the magic is "VPLD", the format version is 1, the header
        // length is exactly 44 and the total size is a multiple of 4.
        bool IsValid() const;

        // The payload's first byte (its header) and its data, inside the
        // package buffer. GetTotalSize() bytes from GetPayload() and
        // GetDataSize() bytes from GetData() lie inside the buffer whenever
        // IsValid() is true.
        const char* GetPayload() const;
        const char* GetData() const;

        // Header length + data length + padding count.
        uint32_t GetTotalSize() const;
        uint16_t GetHeaderSize() const;
        uint32_t GetDataSize() const;
        // The padding count, flags bits 31-30.
        uint32_t GetPadding() const;
        // Includes c_PayloadFlag_Strip, the request to write the data only.
        uint32_t GetFlags() const;
        uint32_t GetComponentId() const;

        // Fields this system carries but does not interpret.
        uint32_t GetValue8() const;
        uint32_t GetValue12() const;
        uint32_t GetValue16() const;
        std::pair<uint16_t, uint16_t> GetPair24() const;
        uint16_t GetStoredDataCrc() const;

    private:
        friend class CPackageManager;

        uint16_t GetStoredHeaderCrc() const;
        uint64_t GetTotalSize64() const;

        const uint8_t* m_pPayload = nullptr;
        const uint8_t* m_pData = nullptr;
        uint16_t m_DataCrc = 0;
        uint16_t m_HeaderCrc = 0;
        uint8_t m_Header[c_PayloadHeaderLength] = {};
        bool m_bCrcsComputed = false;
    };

    // Loads the package of Length bytes at pData (borrowed: the caller keeps
    // it alive and unchanged while the reader and its payload entries are
    // used). Never fails outright: the outcome is read with IsValid(). The
    // payload entries are listed only for a valid package.
    CPackageManager(const void* pData, size_t Length);
    ~CPackageManager();

    CPackageManager(const CPackageManager&) = delete;
    CPackageManager& operator=(const CPackageManager&) = delete;

    // True only if a package was loaded whose length is its header length plus
    // its payload-area length, with magic "VPKG", line end 0D 0A 00, format
    // version 1, a payload-area length that is a multiple of 4, and both
    // computed CRCs equal to the stored ones.
    bool IsValid() const;

    // Entries in file order, including payloads that fail their own check.
    size_t GetPayloadCount() const;
    // PayloadNumber must be below GetPayloadCount() (assertion
    // "PayloadNumber < m_Payloads.size()").
    CPayload& operator[](size_t PayloadNumber);

    // Fields this system carries but does not interpret (zero until loaded).
    uint32_t GetValue44() const;
    uint32_t GetValue48() const;
    uint32_t GetValue52() const;
    std::pair<uint16_t, uint16_t> GetPair56() const;
    uint32_t GetValue60() const;
    // The 164-byte area in the reader's copy of the header.
    const uint8_t* GetByteArea() const;

private:
    bool HeaderIsSound() const;
    uint16_t WalkPayloadArea(size_t AreaLength);

    const uint8_t* m_pPackage = nullptr;
    const uint8_t* m_pPayloadArea = nullptr;
    std::vector<CPayload> m_Payloads;
    uint16_t m_PayloadAreaCrc = 0;
    uint16_t m_HeaderCrc = 0;
    uint8_t m_Header[c_PackageHeaderLength] = {};
};
} // namespace PackageManagement

#endif
