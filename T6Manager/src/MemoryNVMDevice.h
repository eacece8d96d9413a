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

    // 2 when SizeBytes is 0 or the range passes the end; otherwise 1.
    uint32_t Write(uint32_t Offset, const void* pData, size_t SizeBytes) override;
    uint32_t Read(uint32_t Offset, void* pBuffer, size_t SizeBytes) override;

private:
    bool _InRange(uint32_t Offset, size_t SizeBytes) const;

    std::vector<uint8_t> m_Image;
};

#endif
