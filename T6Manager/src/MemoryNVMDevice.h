#ifndef T6MANAGER_MEMORYNVMDEVICE_H
#define T6MANAGER_MEMORYNVMDEVICE_H

#include "INVMDevice.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A device that keeps its bytes in RAM only, erased (0xFF) at the start and
// lost with the process: the stand-in for a device that failed, so that the
// manager keeps a working store without persistent storage.
class CMemoryNVMDevice : public INVMDevice
{
public:
    explicit CMemoryNVMDevice(size_t SizeBytes);

    // e_NVM_Failure for a range INVMDevice's rules refuse; otherwise
    // e_NVM_Success.
    uint32_t Write(uint32_t Offset, const void* pData, size_t SizeBytes) override;
    uint32_t Read(uint32_t Offset, void* pBuffer, size_t SizeBytes) override;

private:
    std::vector<uint8_t> m_Image;
};

#endif
