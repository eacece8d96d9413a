#ifndef PAKUNWRAP_IFILEWRITER_H
#define PAKUNWRAP_IFILEWRITER_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace Pakunwrap
{
// Writes one output file at a time.
class IFileWriter
{
public:
    virtual ~IFileWriter() = default;

    // Creates Path, or truncates it if it exists, for writing; false if it
    // cannot.
    virtual bool Create(const std::string& Path) = 0;

    // Writes all Count bytes from pData; false if any of them could not be
    // written.
    virtual bool Write(const uint8_t* pData, size_t Count) = 0;

    // Closes the file; false if closing reports an error, in which case the
    // data may not be stored.
    virtual bool Close() = 0;

    // Abandons the file after a failed Write or Close, or after a Close when
    // the written bytes turn out not to be trustworthy: closes it if it is
    // still open and removes it if it is a regular file, so that no partial
    // output stays behind. Other kinds of file (devices, pipes) are left.
    virtual void Discard() = 0;
};
} // namespace Pakunwrap

#endif
