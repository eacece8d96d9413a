#include "PackageLoader.h"

#include <algorithm>
#include <limits>
#include <new>

namespace Pakunwrap
{
CPackageLoader::CPackageLoader(IFileReader& Reader) : m_Reader(Reader)
{
}

CPackageLoader::~CPackageLoader()
{
    if (m_pMapped)
        m_Reader.Close();
}

bool CPackageLoader::Load(const std::string& Path)
{
    if (m_pMapped)
        m_Reader.Close();
    m_pMapped = nullptr;
    m_pBuffer.reset();
    m_Size = 0;
    if (!m_Reader.Open(Path))
        return false;

    uint64_t Size = 0;
    bool bLoaded = m_Reader.GetSize(Size) && Size <= std::numeric_limits<size_t>::max();
    if (bLoaded)
        m_pMapped = m_Reader.Map(static_cast<size_t>(Size));
    if (m_pMapped)
    {
        // The reader stays open: the view lasts until it closes.
        m_Size = static_cast<size_t>(Size);
        return true;
    }
    if (bLoaded)
    {
        // Left uninitialised: the reads fill every byte, and zeroing first
        // would touch the whole buffer once more.
        m_pBuffer.reset(new (std::nothrow) uint8_t[static_cast<size_t>(Size)]);
        if (m_pBuffer)
            m_Reader.PrepareBuffer(m_pBuffer.get(), static_cast<size_t>(Size));
        bLoaded = m_pBuffer && ReadAll(static_cast<size_t>(Size));
    }
    m_Reader.Close();
    if (!bLoaded)
        m_pBuffer.reset();
    return bLoaded;
}

bool CPackageLoader::ReadAll(size_t Size)
{
    size_t Got = 0;
    while (Got < Size)
    {
        const size_t Asked = std::min(c_ReadPiece, Size - Got);
        const int64_t Count = m_Reader.Read(m_pBuffer.get() + Got, Asked);
        // No bytes before the size is reached means the file shrank: reading
        // again would only repeat that.
        if (Count <= 0 || static_cast<uint64_t>(Count) > Asked)
            return false;
        Got += static_cast<size_t>(Count);
    }
    m_Size = Size;
    return true;
}

const uint8_t* CPackageLoader::GetData() const
{
    return m_pMapped ? m_pMapped : m_pBuffer.get();
}

size_t CPackageLoader::GetSize() const
{
    return m_Size;
}

bool CPackageLoader::IsStillWhole() const
{
    return !m_pMapped || m_Reader.IsMappedFileWhole();
}
} // namespace Pakunwrap
