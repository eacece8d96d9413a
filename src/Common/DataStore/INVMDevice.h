#ifndef COMMON_DATASTORE_INVMDEVICE_H
#define COMMON_DATASTORE_INVMDEVICE_H

#include <cstddef>
#include <cstdint>

// A byte-addressed non-volatile memory of fixed size. Results: 1 success,
// 2 failure; an I2C "no acknowledge" (3) may be passed through. Callers treat
// every value other than 1 as a failed access.
class INVMDevice
{
public:
    virtual ~INVMDevice() = default;
    virtual uint32_t Write(uint32_t Offset, const void* pData, size_t SizeBytes) = 0;
    virtual uint32_t Read(uint32_t Offset, void* pBuffer, size_t SizeBytes) = 0;
};

#endif
