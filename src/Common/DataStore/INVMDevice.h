#ifndef COMMON_DATASTORE_INVMDEVICE_H
#define COMMON_DATASTORE_INVMDEVICE_H

#include <cstddef>
#include <cstdint>

// A byte-addressed non-volatile memory whose size is fixed when the device is
// built. Every operation blocks until it is done; single-threaded use only.
//
// Rules that every device keeps, for Read and Write alike:
// - Range: the SizeBytes bytes from Offset on must lie inside the device. A
//   range that passes the end (however large Offset and SizeBytes are: no
//   sum may wrap) is refused with e_NVM_Failure before any byte moves.
// - Zero length: SizeBytes 0 is refused with e_NVM_Failure wherever Offset
//   points; no byte moves, and the pointer is not used (it may be null).
// - Buffers: pData and pBuffer are borrowed for the call only, must hold
//   SizeBytes bytes, and are never kept by the device.
// - Results: e_NVM_Success when the device took or gave the whole range (each
//   device's header says what it guarantees beyond that). Any other value is a failed
//   access, and callers treat all of them alike; e_NVM_NoAcknowledge only
//   tells that a device on a bus did not answer. A failed access that was
//   not refused may have moved a part of the range: a device that works in
//   pieces keeps the pieces done before the failure.
class INVMDevice
{
public:
    enum : uint32_t
    {
        e_NVM_Success = 1,
        e_NVM_Failure = 2,
        e_NVM_NoAcknowledge = 3,
    };

    virtual ~INVMDevice() = default;

    // Stores SizeBytes bytes from pData at Offset.
    virtual uint32_t Write(uint32_t Offset, const void* pData, size_t SizeBytes) = 0;

    // Fetches SizeBytes bytes at Offset into pBuffer.
    virtual uint32_t Read(uint32_t Offset, void* pBuffer, size_t SizeBytes) = 0;

    // Whether SizeBytes bytes from Offset on lie inside a device of
    // DeviceSizeBytes and are not empty: the range and zero-length rules
    // above, for implementations to share.
    static bool IsValidRange(uint32_t Offset, size_t SizeBytes, size_t DeviceSizeBytes)
    {
        return SizeBytes > 0 && SizeBytes <= DeviceSizeBytes && Offset <= DeviceSizeBytes - SizeBytes;
    }
};

#endif
