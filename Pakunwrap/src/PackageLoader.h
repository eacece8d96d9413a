#ifndef PAKUNWRAP_PACKAGELOADER_H
#define PAKUNWRAP_PACKAGELOADER_H

#include "IFileReader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Pakunwrap
{
// Holds a whole package file: viewed in place where the platform can map it,
// otherwise read in pieces into one buffer.
class CPackageLoader
{
public:
    // The largest piece asked of one read. Pieces of 1 MiB read a large
    // package measurably faster than 4 KiB ones (fewer system calls) and cost
    // nothing extra: every piece lands in the package buffer itself.
    static constexpr size_t c_ReadPiece = 1 << 20;

    // Reader is borrowed and must outlive the loader.
    explicit CPackageLoader(IFileReader& Reader);
    // Closes the reader if it still holds the mapped file.
    ~CPackageLoader();

    CPackageLoader(const CPackageLoader&) = delete;
    CPackageLoader& operator=(const CPackageLoader&) = delete;

    // Maps or reads the whole file at Path. False if it cannot be opened or
    // sized, is too large to hold in memory, a read fails, or it ends before
    // its size was reached (it shrank while being read); the data is then
    // empty.
    bool Load(const std::string& Path);

    // The file's bytes, valid after a successful Load and while the loader
    // lives. The buffer is never copied.
    const uint8_t* GetData() const;
    size_t GetSize() const;

    // A mapped file can still shrink after Load; anything concluded from its
    // bytes counts only if this is true afterwards. Always true for a file
    // that was read.
    bool IsStillWhole() const;

private:
    bool ReadAll(size_t Size);

    IFileReader& m_Reader;
    std::unique_ptr<uint8_t[]> m_pBuffer;
    const uint8_t* m_pMapped = nullptr;
    size_t m_Size = 0;
};
} // namespace Pakunwrap

#endif
