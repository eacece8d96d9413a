#ifndef COMMON_DATASTORE_NVMSTORE_H
#define COMMON_DATASTORE_NVMSTORE_H

#include "StoreProvider.h"

#include <memory>

namespace DataStore
{
// Bytes of a protected copy that are not object data: version, table CRC and
// the copy's own CRC.
constexpr uint32_t c_DataStoreAdminBytes = 6;

// Provider for one non-volatile device. The device holds, from offset 0:
//
//   U bytes  unprotected region: objects at fixed places, no check value
//   H bytes  main copy of the protected image
//   H bytes  backup copy of the protected image
//
// with H = (DeviceSizeBytes - U) / 2 (no protected region when H is below 7).
// A protected image is, big-endian: version (2 bytes), object table CRC (2),
// the protected data area (H - 6), and the CRC-16 of everything before it.
// U and H must be multiples of 32, because writes move whole 4-byte chunks
// and 32-byte groups.
//
// Construction reads the whole device, picks a valid protected copy and
// repairs the other. Reads and writes then touch only RAM; Process moves the
// changed chunks to the device, finishing the main copy, CRC last, before the
// backup copy is touched, so that a power cut always leaves one valid copy.
//
// Without a protected region the version and table CRC have nowhere to live:
// the setters keep them in RAM only, so the core finds them changed at every
// start and writes the defaults of this device's objects again.
class CNVMStore : public CDataStore::IStoreProvider
{
public:
    // Device.pDevice is not owned and must outlive the store. A device read
    // that fails here leaves the provider e_State_Dead for good. A repair
    // write that the device refuses here does not: it is retried by every
    // Process until it lands, and later changes are written after it.
    explicit CNVMStore(NVMDevice_T Device);
    ~CNVMStore() override;

    CNVMStore(const CNVMStore&) = delete;
    CNVMStore& operator=(const CNVMStore&) = delete;

    Result_T Write(const DataObject_T& Object, const void* pData, size_t SizeBytes, uint32_t Index,
                   uint32_t* pOutcome) override;
    Result_T Read(const DataObject_T& Object, void* pBuffer, size_t BufferSizeBytes, uint32_t Index) override;
    size_t GetSize(uint32_t Storage) override;
    State_T GetState() override;
    Result_T Process() override;
    uint16_t GetVersion() override;
    uint16_t GetObjectTableCRC() override;
    void SetVersion(uint16_t Version) override;
    void SetObjectTableCRC(uint16_t ObjectTableCRC) override;

    // H: the size of one protected copy, 0 without a protected region.
    static uint32_t CalculateProtectedRegionSize(const NVMDevice_T& Device);

    // Bytes of a dirty map over SizeBytes bytes: one bit per 4-byte chunk.
    static size_t DirtyChunkMapSize(size_t SizeBytes);

private:
    enum BackgroundStep_T
    {
        e_Step_Idle = 0,
        e_Step_BuildFullImage = 1,
        e_Step_WriteFullMain = 2,
        e_Step_WriteFullBackup = 3,
        e_Step_WriteUnprotectedChunks = 4,
        e_Step_WriteMainChunks = 5,
        e_Step_WriteBackupChunks = 6
    };

    void _InitialiseCache();
    bool _StagedCopyIsValid() const;
    uint16_t _StagedCopyCRC() const;
    void _LoadStagedCopy();
    void _BuildImage();
    void _StageUnprotectedRegion();
    bool _WriteChunks(uint32_t DeviceOffset, uint32_t RegionSizeBytes, bool bProtectedCopy);
    bool _WriteFullCopy(uint32_t DeviceOffset);
    bool _WriteDevice(uint32_t DeviceOffset, uint32_t StagingOffset, uint32_t SizeBytes);
    uint32_t _CopySizeBytes() const;

    DeviceID_T m_DeviceID;
    uint32_t m_DeviceSizeBytes;
    INVMDevice* m_pDevice;
    uint32_t m_UnprotectedRegionSizeBytes;
    uint32_t m_ProtectedRegionSizeBytes;
    std::unique_ptr<uint8_t[]> m_pProtectedCache;
    std::unique_ptr<uint8_t[]> m_pUnprotectedCache;
    std::unique_ptr<uint8_t[]> m_pUnprotectedDirtyMap;
    std::unique_ptr<uint8_t[]> m_pProtectedDirtyMap;
    State_T m_MainStoreState;
    State_T m_UnprotectedState;
    uint32_t m_MainCopyOffset;
    uint32_t m_BackupCopyOffset;
    uint32_t m_BackgroundProcessingAreaSizeBytes;
    std::unique_ptr<uint8_t[]> m_pBackgroundProcessingArea;
    std::unique_ptr<uint8_t[]> m_pDirtyChunks;
    uint16_t m_Version;
    uint16_t m_ObjectTableCRC;
    bool m_bDeviceFailed;
    BackgroundStep_T m_BackgroundStep;
};
} // namespace DataStore

#endif
