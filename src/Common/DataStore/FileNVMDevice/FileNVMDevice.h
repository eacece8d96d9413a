#ifndef COMMON_DATASTORE_FILENVMDEVICE_FILENVMDEVICE_H
#define COMMON_DATASTORE_FILENVMDEVICE_FILENVMDEVICE_H

#include "INVMDevice.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// A non-volatile device kept as a RAM image of SizeBytes bytes and backed by
// one file, for units without the EEPROM.
//
// Construction reads the file into the image (a shorter file leaves the rest
// 0xFF, bytes beyond the device size are ignored); a file that cannot be read
// leaves the image all 0xFF and IsLoaded() false. Reads come from the image
// only. Every successful Write, and the destructor, store the whole image in
// the file.
//
// Storing never rewrites the file in place: the image goes to a temporary file
// beside it, is flushed to the disk and renamed over the old file, so after a
// power cut the file holds either the previous or the new image, never a mix
// or a short file. A file that cannot be stored loses that write silently:
// Write still returns e_NVM_Success and the image keeps the data.
class CFileNVMDevice : public INVMDevice
{
public:
    // FileName must not be empty.
    CFileNVMDevice(std::string FileName, size_t SizeBytes);
    ~CFileNVMDevice() override;

    CFileNVMDevice(const CFileNVMDevice&) = delete;
    CFileNVMDevice& operator=(const CFileNVMDevice&) = delete;

    // e_NVM_Failure for a range INVMDevice's rules refuse (the image is then
    // untouched); otherwise e_NVM_Success.
    uint32_t Write(uint32_t Offset, const void* pData, size_t SizeBytes) override;
    uint32_t Read(uint32_t Offset, void* pBuffer, size_t SizeBytes) override;

    // True when the file existed and was read at construction.
    bool IsLoaded() const { return m_bLoaded; }

private:
    void _Store() const;

    std::string m_NVMFile;
    std::unique_ptr<uint8_t[]> m_pCache;
    size_t m_SizeBytes;
    bool m_bLoaded;
};

#endif
