#ifndef PAKUNWRAP_IFILEREADER_H
#define PAKUNWRAP_IFILEREADER_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace Pakunwrap
{
// Reads one file at a time.
class IFileReader
{
public:
    virtual ~IFileReader() = default;

    // Opens Path for reading; false if it cannot be opened or is a directory.
    virtual bool Open(const std::string& Path) = 0;

    // The open file's size in bytes, taken by seeking to its end and then back
    // to its start; false if either seek fails.
    virtual bool GetSize(uint64_t& Size) = 0;

    // Called once, before the first Read, with the buffer that the whole file
    // will be read into. Lets the platform back a large buffer in a way that
    // makes filling it cheaper; it must not change the buffer's contents.
    virtual void PrepareBuffer(uint8_t* pBuffer, size_t Size) = 0;

    // Makes the whole open file of Size bytes readable in place, read-only,
    // without copying it; Size must be what GetSize gave. Returns nullptr when
    // this file cannot be viewed so (a pipe, a device, an empty file); the
    // caller then reads it instead. The view lasts until Close. Should the
    // file shrink meanwhile, the bytes past its new end read as zero instead
    // of ending the program, and IsMappedFileWhole reports it.
    virtual const uint8_t* Map(size_t Size) = 0;

    // After a successful Map: false once the file has been seen to hold fewer
    // bytes than were mapped, so that what was read of it cannot be trusted.
    virtual bool IsMappedFileWhole() = 0;

    // Reads at most Count bytes into pInto. Returns the number read, 0 at the
    // end of the file, -1 on a read error.
    virtual int64_t Read(uint8_t* pInto, size_t Count) = 0;

    // Closes the open file and ends its view; does nothing if none is open.
    virtual void Close() = 0;
};
} // namespace Pakunwrap

#endif
