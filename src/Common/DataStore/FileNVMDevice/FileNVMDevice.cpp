#include "FileNVMDevice.h"

#include "LinuxFileReplacer.h"
#include "VexAssert.h"

#include <cstring>
#include <fstream>
#include <new>
#include <utility>

namespace
{
const char* const c_Source = "src/Common/DataStore/FileNVMDevice/FileNVMDevice";
}

CFileNVMDevice::CFileNVMDevice(std::string FileName, size_t SizeBytes)
    : m_NVMFile(std::move(FileName)), m_pCache(new (std::nothrow) uint8_t[SizeBytes]), m_SizeBytes(SizeBytes),
      m_bLoaded(false)
{
    VEX_ASSERT(m_NVMFile.size() > 0, c_Source);
    VEX_ASSERT(m_pCache, c_Source);
    std::memset(m_pCache.get(), 0xFF, m_SizeBytes);

    std::ifstream File(m_NVMFile, std::ios::binary);
    if (!File.is_open())
        return;
    // Reading at most the device size takes the shorter of file and device;
    // a short file simply ends the read early.
    File.read(reinterpret_cast<char*>(m_pCache.get()), static_cast<std::streamsize>(m_SizeBytes));
    // A read error (the name is a directory, say) is no image: start blank.
    if (File.bad())
        std::memset(m_pCache.get(), 0xFF, m_SizeBytes);
    else
        m_bLoaded = true;
}

CFileNVMDevice::~CFileNVMDevice()
{
    _Store();
}

uint32_t CFileNVMDevice::Write(uint32_t Offset, const void* pData, size_t SizeBytes)
{
    if (!IsValidRange(Offset, SizeBytes, m_SizeBytes))
        return e_NVM_Failure;
    std::memcpy(m_pCache.get() + Offset, pData, SizeBytes);
    _Store();
    return e_NVM_Success;
}

uint32_t CFileNVMDevice::Read(uint32_t Offset, void* pBuffer, size_t SizeBytes)
{
    if (!IsValidRange(Offset, SizeBytes, m_SizeBytes))
        return e_NVM_Failure;
    std::memcpy(pBuffer, m_pCache.get() + Offset, SizeBytes);
    return e_NVM_Success;
}

void CFileNVMDevice::_Store() const
{
    // The result is deliberately dropped: callers have always been told that
    // a write succeeded once the image holds it.
    CLinuxFileReplacer::Replace(m_NVMFile, m_pCache.get(), m_SizeBytes);
}
