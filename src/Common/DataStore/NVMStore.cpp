/*
 * Keeps RAM caches of one device's unprotected region and protected image, and moves their changes
 * to the device in steps. The constructor reads the device through the shared staging area, checks
 * both protected copies by CRC and repairs one or schedules a rebuild. Write and Read then touch
 * only the caches, and each changed 4-byte chunk is marked in a dirty map. Process snapshots a
 * cache and its map into the staging area and m_pDirtyChunks, clears the live map, and writes the
 * marked chunks, main copy before backup. A refused write leaves m_BackgroundStep pending, and
 * staging is rebuilt only at e_Step_Idle, so a retry sends the same bytes.
 */
#include "NVMStore.h"

#include "ByteOrder.h"
#include "Crc16.h"
#include "INVMDevice.h"
#include "VexAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace DataStore
{
namespace
{
const char* const c_Source = "src/Common/DataStore/NVMStore";

// The unit one dirty bit stands for and the smallest write Process makes.
constexpr uint32_t c_ChunkBytes = 4;
constexpr uint32_t c_GroupBytes = 32; // the bytes one dirty-map byte stands for
// Version and object table CRC, 2 bytes each, ahead of the data in every copy.
constexpr uint32_t c_ImageHeaderBytes = 4;
// Six admin bytes plus at least one data byte; a smaller H gives no protected region.
constexpr uint32_t c_MinimumCopyBytes = 7;

// Sets the bit of every chunk touched by any byte of the range, bit Chunk % 8 of byte Chunk / 8.
// Example: Offset 6, SizeBytes 4 covers bytes 6..9, chunks 1 and 2, so bits 1 and 2 of byte 0.
// SizeBytes must be above 0, since the last byte is Offset + SizeBytes - 1; Write calls this only
// when bytes changed, which a zero-size element never does.
void MarkDirty(uint8_t* pMap, uint64_t Offset, uint64_t SizeBytes)
{
    for (uint64_t Chunk = Offset / c_ChunkBytes; Chunk <= (Offset + SizeBytes - 1) / c_ChunkBytes; ++Chunk)
        pMap[Chunk / 8] = static_cast<uint8_t>(pMap[Chunk / 8] | (1u << (Chunk % 8)));
}

// Gives null for size 0, so an absent region has a null cache and map; caches start at 0xFF, maps
// at 0, meaning nothing dirty.
std::unique_ptr<uint8_t[]> Allocate(size_t SizeBytes, uint8_t Fill)
{
    if (SizeBytes == 0)
        return nullptr;
    std::unique_ptr<uint8_t[]> p(new uint8_t[SizeBytes]);
    std::memset(p.get(), Fill, SizeBytes);
    return p;
}
} // namespace

// Splits what the unprotected region leaves into two equal copies, dropping an odd byte. Example:
// a 1024-byte device with 256 unprotected bytes gives H = 384. An unprotected region larger than
// the device gives 0 instead of a wrapped unsigned difference.
uint32_t CNVMStore::CalculateProtectedRegionSize(const NVMDevice_T& Device)
{
    if (Device.UnprotectedRegionSizeBytes > Device.DeviceSizeBytes)
        return 0;
    const uint32_t H = (Device.DeviceSizeBytes - Device.UnprotectedRegionSizeBytes) / 2;
    return H < c_MinimumCopyBytes ? 0 : H;
}

// Rounds up to whole 32-byte groups: 384 bytes need 12 map bytes, 33 bytes need 2.
size_t CNVMStore::DirtyChunkMapSize(size_t SizeBytes)
{
    return (SizeBytes + c_GroupBytes - 1) / c_GroupBytes;
}

// The main copy starts right after the unprotected region and the backup right after the main
// copy. Example: U 256, H 384 gives 378 data bytes, main copy at 256, backup at 640.
CNVMStore::CNVMStore(NVMDevice_T Device)
    : m_DeviceID(Device.DeviceID), m_DeviceSizeBytes(Device.DeviceSizeBytes), m_pDevice(Device.pDevice),
      m_UnprotectedRegionSizeBytes(Device.UnprotectedRegionSizeBytes), m_ProtectedRegionSizeBytes(0),
      m_MainStoreState(e_State_Uninitialised), m_UnprotectedState(e_State_Uninitialised),
      m_MainCopyOffset(Device.UnprotectedRegionSizeBytes), m_BackupCopyOffset(0),
      m_BackgroundProcessingAreaSizeBytes(0), m_Version(0), m_ObjectTableCRC(0), m_bDeviceFailed(false),
      m_BackgroundStep(e_Step_Idle)
{
    VEX_ASSERT(m_pDevice, c_Source);
    VEX_ASSERT(m_UnprotectedRegionSizeBytes <= m_DeviceSizeBytes, c_Source);
    const uint32_t H = CalculateProtectedRegionSize(Device);
    VEX_ASSERT(m_UnprotectedRegionSizeBytes % c_GroupBytes == 0, c_Source);
    VEX_ASSERT(H % c_GroupBytes == 0, c_Source);

    if (H > 0)
    {
        m_ProtectedRegionSizeBytes = H - c_DataStoreAdminBytes;
        m_BackupCopyOffset = m_UnprotectedRegionSizeBytes + H;
    }
    // One staging area serves both regions, so it must hold a whole copy or the whole unprotected
    // region, whichever is larger: 384 bytes in the example.
    m_BackgroundProcessingAreaSizeBytes = std::max(H, m_UnprotectedRegionSizeBytes);

    VEX_ASSERT(m_BackgroundProcessingAreaSizeBytes >= m_ProtectedRegionSizeBytes, c_Source);
    VEX_ASSERT(m_BackgroundProcessingAreaSizeBytes >= m_UnprotectedRegionSizeBytes, c_Source);
    VEX_ASSERT(m_BackgroundProcessingAreaSizeBytes >= CalculateProtectedRegionSize(Device), c_Source);
    if (H > 0)
        VEX_ASSERT(m_ProtectedRegionSizeBytes + c_DataStoreAdminBytes == CalculateProtectedRegionSize(Device),
                   c_Source);
    const size_t DirtyChunksSize = DirtyChunkMapSize(m_BackgroundProcessingAreaSizeBytes);
    if (m_BackgroundProcessingAreaSizeBytes > 0)
    {
        VEX_ASSERT(DirtyChunksSize >= DirtyChunkMapSize(m_ProtectedRegionSizeBytes), c_Source);
        VEX_ASSERT(DirtyChunksSize >= DirtyChunkMapSize(m_UnprotectedRegionSizeBytes), c_Source);
    }

    if (H > 0)
    {
        m_pProtectedCache = Allocate(m_ProtectedRegionSizeBytes, 0xFF);
        // The protected map covers the whole copy of H bytes, header and CRC included, because
        // Write shifts its offsets past the 4 header bytes.
        m_pProtectedDirtyMap = Allocate(DirtyChunkMapSize(H), 0);
    }
    m_pUnprotectedCache = Allocate(m_UnprotectedRegionSizeBytes, 0xFF);
    m_pUnprotectedDirtyMap = Allocate(DirtyChunkMapSize(m_UnprotectedRegionSizeBytes), 0);
    m_pBackgroundProcessingArea = Allocate(m_BackgroundProcessingAreaSizeBytes, 0xFF);
    m_pDirtyChunks = Allocate(DirtyChunksSize, 0);

    _InitialiseCache();
    // With no valid copy on the device, the first Process writes both copies whole from the cache
    // and header fields as they stand then.
    if (m_MainStoreState == e_State_Invalid)
        m_BackgroundStep = e_Step_BuildFullImage;
    std::printf("NVMStore Main State: 0x%08x\n", static_cast<unsigned>(m_MainStoreState));
}

CNVMStore::~CNVMStore() = default;

// The size of one copy on the device, H, or 0 without a protected region.
uint32_t CNVMStore::_CopySizeBytes() const
{
    return m_ProtectedRegionSizeBytes == 0 ? 0 : m_ProtectedRegionSizeBytes + c_DataStoreAdminBytes;
}

// A region's cache is filled only from a read that succeeded. A failed read sets m_bDeviceFailed,
// and a failed read of a protected copy also ends the method, leaving the states as set so far.
void CNVMStore::_InitialiseCache()
{
    m_MainStoreState = e_State_Uninitialised;
    m_UnprotectedState = e_State_Uninitialised;
    if (m_BackgroundProcessingAreaSizeBytes == 0)
        return;
    uint8_t* const pStaging = m_pBackgroundProcessingArea.get();

    if (m_UnprotectedRegionSizeBytes > 0)
    {
        if (m_pDevice->Read(0, pStaging, m_UnprotectedRegionSizeBytes) == INVMDevice::e_NVM_Success)
        {
            std::memcpy(m_pUnprotectedCache.get(), pStaging, m_UnprotectedRegionSizeBytes);
            m_UnprotectedState = e_State_Valid;
        }
        else
            m_bDeviceFailed = true;
    }

    if (m_ProtectedRegionSizeBytes == 0)
        return;
    const uint32_t H = _CopySizeBytes();

    if (m_pDevice->Read(m_MainCopyOffset, pStaging, H) != INVMDevice::e_NVM_Success)
    {
        m_bDeviceFailed = true;
        return;
    }
    const bool bMainValid = _StagedCopyIsValid();
    // Taken now, because reading the backup overwrites the staging area.
    const uint16_t MainCRC = _StagedCopyCRC();
    if (bMainValid)
    {
        _LoadStagedCopy();
        m_MainStoreState = e_State_Valid;
    }
    else
        m_MainStoreState = e_State_Invalid;

    if (m_pDevice->Read(m_BackupCopyOffset, pStaging, H) != INVMDevice::e_NVM_Success)
    {
        m_bDeviceFailed = true;
        return;
    }
    const bool bBackupValid = _StagedCopyIsValid();

    if (bMainValid)
    {
        // Two valid copies with equal CRCs are taken as equal, and nothing is written.
        if (bBackupValid && _StagedCopyCRC() == MainCRC)
            return;
        // The main copy is always finished first, so it holds the newer data.
        // A device that refuses the repair still serves what it holds: the
        // repair stays pending, and every later change waits behind it, so
        // the main copy is not touched while it is the only valid one.
        _BuildImage();
        // _BuildImage has just rebuilt the main copy's bytes from the loaded cache, so the staging
        // area holds what the backup should be; e_Step_WriteFullBackup later writes it as it
        // stands.
        if (m_pDevice->Write(m_BackupCopyOffset, pStaging, H) != INVMDevice::e_NVM_Success)
            m_BackgroundStep = e_Step_WriteFullBackup;
    }
    else if (bBackupValid)
    {
        // Later updates write only the changed chunks of each copy, trusting
        // the rest of the main copy to match the backup. If this repair did
        // not land, that trust would be misplaced: a power cut during the
        // next backup update would leave no valid copy. So a failed repair
        // rewrites both copies whole before any chunk write.
        if (m_pDevice->Write(m_MainCopyOffset, pStaging, H) != INVMDevice::e_NVM_Success)
            m_BackgroundStep = e_Step_BuildFullImage;
        // The staging area still holds the backup whether or not the write landed, so the cache is
        // loaded from it.
        _LoadStagedCopy();
        m_MainStoreState = e_State_Valid;
    }
    else
    {
        m_MainStoreState = e_State_Invalid;
        std::printf("CNVMStore::_InitialiseCache() m_MainStoreState = e_State_Invalid\n");
    }
}

// The CRC sits in the copy's last two bytes, at H - 2: offset 382 for H 384.
uint16_t CNVMStore::_StagedCopyCRC() const
{
    return BigEndian::Read16(&m_pBackgroundProcessingArea[m_ProtectedRegionSizeBytes + c_ImageHeaderBytes]);
}

// CRC-16 over every byte before the stored CRC, header included.
bool CNVMStore::_StagedCopyIsValid() const
{
    return Crc16(m_pBackgroundProcessingArea.get(), m_ProtectedRegionSizeBytes + c_ImageHeaderBytes) ==
           _StagedCopyCRC();
}

// Moves the header fields and data of a staged copy into RAM; called only for a copy that passed
// its CRC check.
void CNVMStore::_LoadStagedCopy()
{
    const uint8_t* const pStaging = m_pBackgroundProcessingArea.get();
    m_Version = BigEndian::Read16(pStaging);
    m_ObjectTableCRC = BigEndian::Read16(pStaging + 2);
    std::memcpy(m_pProtectedCache.get(), pStaging + c_ImageHeaderBytes, m_ProtectedRegionSizeBytes);
}

// Lays out version, table CRC, the protected cache and a new CRC in the staging area, then
// snapshots the protected dirty map with the rest of m_pDirtyChunks zeroed. Callers clear the live
// map afterwards, so Writes made while device writes are pending mark the live map and go out with
// the next build.
void CNVMStore::_BuildImage()
{
    uint8_t* const pStaging = m_pBackgroundProcessingArea.get();
    BigEndian::Write16(pStaging, m_Version);
    BigEndian::Write16(pStaging + 2, m_ObjectTableCRC);
    std::memcpy(pStaging + c_ImageHeaderBytes, m_pProtectedCache.get(), m_ProtectedRegionSizeBytes);
    const uint32_t CrcOffset = m_ProtectedRegionSizeBytes + c_ImageHeaderBytes;
    BigEndian::Write16(pStaging + CrcOffset, Crc16(pStaging, CrcOffset));

    const size_t MapBytes = DirtyChunkMapSize(_CopySizeBytes());
    std::memcpy(m_pDirtyChunks.get(), m_pProtectedDirtyMap.get(), MapBytes);
    std::memset(m_pDirtyChunks.get() + MapBytes, 0, DirtyChunkMapSize(m_BackgroundProcessingAreaSizeBytes) - MapBytes);
}

// Same snapshot for the unprotected region; zeroing the tail clears any bit left by a larger
// protected snapshot.
void CNVMStore::_StageUnprotectedRegion()
{
    const size_t MapBytes = DirtyChunkMapSize(m_UnprotectedRegionSizeBytes);
    std::memcpy(m_pBackgroundProcessingArea.get(), m_pUnprotectedCache.get(), m_UnprotectedRegionSizeBytes);
    std::memcpy(m_pDirtyChunks.get(), m_pUnprotectedDirtyMap.get(), MapBytes);
    std::memset(m_pDirtyChunks.get() + MapBytes, 0, DirtyChunkMapSize(m_BackgroundProcessingAreaSizeBytes) - MapBytes);
}

// Staging offsets equal offsets inside the region on the device, so one offset addresses both
// sides.
bool CNVMStore::_WriteDevice(uint32_t DeviceOffset, uint32_t StagingOffset, uint32_t SizeBytes)
{
    return m_pDevice->Write(DeviceOffset + StagingOffset, &m_pBackgroundProcessingArea[StagingOffset], SizeBytes) ==
           INVMDevice::e_NVM_Success;
}

bool CNVMStore::_WriteFullCopy(uint32_t DeviceOffset)
{
    return _WriteDevice(DeviceOffset, 0, _CopySizeBytes());
}

// Every write is attempted even after one failed, so that a retry has as
// little left to do as possible; the step is repeated until all succeed.
bool CNVMStore::_WriteChunks(uint32_t DeviceOffset, uint32_t RegionSizeBytes, bool bProtectedCopy)
{
    bool bSucceeded = true;
    // When no chunk is dirty, the copy's CRC is not rewritten either.
    bool bWroteChunk = false;
    const size_t MapBytes = DirtyChunkMapSize(RegionSizeBytes);
    for (size_t i = 0; i < MapBytes; ++i)
    {
        // A full byte means all eight chunks of the group are dirty, so one 32-byte write replaces
        // eight 4-byte ones. Example: map byte 2 holding 0x05 writes the chunks at 64 and 72.
        const uint8_t Bits = m_pDirtyChunks[i];
        const uint32_t GroupOffset = static_cast<uint32_t>(i * c_GroupBytes);
        if (Bits == 0xFF)
        {
            bSucceeded = _WriteDevice(DeviceOffset, GroupOffset, c_GroupBytes) && bSucceeded;
            bWroteChunk = true;
            continue;
        }
        for (uint32_t j = 0; j < 8; ++j)
        {
            if (Bits & (1u << j))
            {
                bSucceeded = _WriteDevice(DeviceOffset, GroupOffset + j * c_ChunkBytes, c_ChunkBytes) && bSucceeded;
                bWroteChunk = true;
            }
        }
    }
    // The CRC goes last: until it lands, the copy fails its check and the
    // other copy is the one that counts.
    if (bProtectedCopy && bWroteChunk)
        bSucceeded = _WriteDevice(DeviceOffset, m_ProtectedRegionSizeBytes + c_ImageHeaderBytes, 2) && bSucceeded;
    return bSucceeded;
}

// Runs the pending steps in a fixed order, so a call where every write lands can go from
// e_Step_BuildFullImage through both full copies to e_Step_Idle. A step whose writes fail stays
// set and the call still returns e_Result_Success. New work is staged only at e_Step_Idle: the
// unprotected region first, then the protected image.
Result_T CNVMStore::Process()
{
    if (m_bDeviceFailed)
        return e_Result_DeviceDead;
    // An invalid protected image counts as changed, so it is rebuilt and written below.
    if (m_MainStoreState == e_State_Invalid)
        m_MainStoreState = e_State_Dirty;

    const uint32_t H = _CopySizeBytes();
    if (m_BackgroundStep == e_Step_BuildFullImage)
    {
        _BuildImage();
        m_MainStoreState = e_State_Valid;
        // The full copies carry every byte, so no chunk stays dirty.
        std::memset(m_pProtectedDirtyMap.get(), 0, DirtyChunkMapSize(H));
        m_BackgroundStep = e_Step_WriteFullMain;
    }
    if (m_BackgroundStep == e_Step_WriteFullMain && _WriteFullCopy(m_MainCopyOffset))
        m_BackgroundStep = e_Step_WriteFullBackup;
    if (m_BackgroundStep == e_Step_WriteFullBackup && _WriteFullCopy(m_BackupCopyOffset))
        m_BackgroundStep = e_Step_Idle;
    if (m_BackgroundStep == e_Step_WriteUnprotectedChunks && _WriteChunks(0, m_UnprotectedRegionSizeBytes, false))
        m_BackgroundStep = e_Step_Idle;
    // The backup is touched only after every chunk and the CRC of the main copy landed.
    if (m_BackgroundStep == e_Step_WriteMainChunks && _WriteChunks(m_MainCopyOffset, H, true))
        m_BackgroundStep = e_Step_WriteBackupChunks;
    if (m_BackgroundStep == e_Step_WriteBackupChunks && _WriteChunks(m_BackupCopyOffset, H, true))
        m_BackgroundStep = e_Step_Idle;

    // The unprotected region has no check value or second copy, so its chunks go straight out.
    if (m_BackgroundStep == e_Step_Idle && m_UnprotectedState == e_State_Dirty)
    {
        _StageUnprotectedRegion();
        m_UnprotectedState = e_State_Valid;
        std::memset(m_pUnprotectedDirtyMap.get(), 0, DirtyChunkMapSize(m_UnprotectedRegionSizeBytes));
        m_BackgroundStep = e_Step_WriteUnprotectedChunks;
        if (_WriteChunks(0, m_UnprotectedRegionSizeBytes, false))
            m_BackgroundStep = e_Step_Idle;
    }

    if (m_BackgroundStep == e_Step_Idle && m_MainStoreState == e_State_Dirty)
    {
        _BuildImage();
        m_MainStoreState = e_State_Valid;
        std::memset(m_pProtectedDirtyMap.get(), 0, DirtyChunkMapSize(H));
        m_BackgroundStep = e_Step_WriteMainChunks;
        if (_WriteChunks(m_MainCopyOffset, H, true))
        {
            m_BackgroundStep = e_Step_WriteBackupChunks;
            if (_WriteChunks(m_BackupCopyOffset, H, true))
                m_BackgroundStep = e_Step_Idle;
        }
    }
    return e_Result_Success;
}

// Checks run in order: failed device, other device, then size, index and null data. Outcome 1
// means the bytes already matched and nothing was marked; 2 means the cache changed and its chunks
// are dirty.
Result_T CNVMStore::Write(const DataObject_T& Object, const void* pData, size_t SizeBytes, uint32_t Index,
                          uint32_t* pOutcome)
{
    if (m_bDeviceFailed)
        return e_Result_DeviceDead;
    if (Object.ObjectLocation.DeviceID != m_DeviceID)
        return e_Result_WrongDevice;
    if (SizeBytes != Object.ElementSizeBytes || Index >= Object.NumElements || pData == nullptr)
        return e_Result_Failure;

    // 64-bit arithmetic: a Location near 4 GiB must not wrap back into the region.
    const uint64_t Offset = uint64_t(Object.ObjectLocation.Location) + uint64_t(Index) * Object.ElementSizeBytes;
    uint8_t* pCache = nullptr;
    uint8_t* pMap = nullptr;
    uint64_t MapOffset = Offset;
    State_T* pState = nullptr;
    // A region of size 0 fails this bound for any non-empty element.
    if (Object.ObjectLocation.Storage == e_Storage_Protected && Offset + SizeBytes <= m_ProtectedRegionSizeBytes)
    {
        pCache = m_pProtectedCache.get();
        pMap = m_pProtectedDirtyMap.get();
        // Cache offsets count from the data area, map offsets from the start of the copy. Example:
        // a 4-byte element at offset 18 maps to bytes 22..25, chunks 5 and 6, bits 5 and 6 of map
        // byte 0.
        MapOffset += c_ImageHeaderBytes;
        pState = &m_MainStoreState;
    }
    else if (Object.ObjectLocation.Storage == e_Storage_Unprotected &&
             Offset + SizeBytes <= m_UnprotectedRegionSizeBytes)
    {
        pCache = m_pUnprotectedCache.get();
        pMap = m_pUnprotectedDirtyMap.get();
        pState = &m_UnprotectedState;
    }
    else
        return e_Result_Failure;

    // A zero-size element counts as equal without touching pCache, which may be null for an empty
    // region.
    const bool bEqual = SizeBytes == 0 || std::memcmp(pCache + Offset, pData, SizeBytes) == 0;
    if (!bEqual)
    {
        MarkDirty(pMap, MapOffset, SizeBytes);
        *pState = e_State_Dirty;
        std::memcpy(pCache + Offset, pData, SizeBytes);
    }
    if (pOutcome)
        *pOutcome = bEqual ? 1 : 2;
    return e_Result_Success;
}

// Serves the cache, so a read sees writes not yet on the device; exactly the element size is
// copied.
Result_T CNVMStore::Read(const DataObject_T& Object, void* pBuffer, size_t BufferSizeBytes, uint32_t Index)
{
    if (m_bDeviceFailed)
        return e_Result_DeviceDead;
    if (Object.ObjectLocation.DeviceID != m_DeviceID)
        return e_Result_WrongDevice;
    if (BufferSizeBytes < Object.ElementSizeBytes || Index >= Object.NumElements || pBuffer == nullptr)
        return e_Result_Failure;

    const uint64_t Offset = uint64_t(Object.ObjectLocation.Location) + uint64_t(Index) * Object.ElementSizeBytes;
    const uint64_t End = Offset + Object.ElementSizeBytes;
    const uint8_t* pCache = nullptr;
    if (Object.ObjectLocation.Storage == e_Storage_Protected && End <= m_ProtectedRegionSizeBytes)
        pCache = m_pProtectedCache.get();
    else if (Object.ObjectLocation.Storage == e_Storage_Unprotected && End <= m_UnprotectedRegionSizeBytes)
        pCache = m_pUnprotectedCache.get();
    else
        return e_Result_Failure;

    // Skipped for a zero-size element, whose cache may be null.
    if (Object.ElementSizeBytes > 0)
        std::memcpy(pBuffer, pCache + Offset, Object.ElementSizeBytes);
    return e_Result_Success;
}

// The protected size counts data bytes only, H - 6.
size_t CNVMStore::GetSize(uint32_t Storage)
{
    if (Storage == e_Storage_Protected)
        return m_ProtectedRegionSizeBytes;
    if (Storage == e_Storage_Unprotected)
        return m_UnprotectedRegionSizeBytes;
    return 0;
}

// A pending device write does not show here: once Process has staged the
// protected image, the region reads e_State_Valid.
State_T CNVMStore::GetState()
{
    if (m_bDeviceFailed)
        return e_State_Dead;
    // Example: a device with only an unprotected region keeps m_MainStoreState at
    // e_State_Uninitialised, so it reports e_State_Dirty while a change waits and
    // e_State_Uninitialised otherwise. With a protected region, a main state of Invalid or Dirty
    // wins over the unprotected state.
    if (m_MainStoreState == e_State_Valid)
    {
        if (m_UnprotectedState == e_State_Valid)
            return e_State_Valid;
        return m_UnprotectedState == e_State_Dirty ? e_State_Dirty : e_State_Uninitialised;
    }
    if (m_MainStoreState == e_State_Invalid || m_MainStoreState == e_State_Dirty)
        return m_MainStoreState;
    return m_UnprotectedState == e_State_Dirty ? e_State_Dirty : e_State_Uninitialised;
}

uint16_t CNVMStore::GetVersion()
{
    return m_Version;
}

uint16_t CNVMStore::GetObjectTableCRC()
{
    return m_ObjectTableCRC;
}

// Chunk 0 of the image holds bytes 0..3, the version and table CRC, so bit 0 makes the next
// Process write them. Without a protected region only RAM changes and the state stays as it is.
void CNVMStore::SetVersion(uint16_t Version)
{
    m_Version = Version;
    if (m_ProtectedRegionSizeBytes == 0)
        return;
    m_MainStoreState = e_State_Dirty;
    m_pProtectedDirtyMap[0] |= 1;
}

// Same as SetVersion: the table CRC shares chunk 0 with the version.
void CNVMStore::SetObjectTableCRC(uint16_t ObjectTableCRC)
{
    m_ObjectTableCRC = ObjectTableCRC;
    if (m_ProtectedRegionSizeBytes == 0)
        return;
    m_MainStoreState = e_State_Dirty;
    m_pProtectedDirtyMap[0] |= 1;
}
} // namespace DataStore
