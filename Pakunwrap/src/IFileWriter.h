#ifndef PAKUNWRAP_IFILEWRITER_H
#define PAKUNWRAP_IFILEWRITER_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace Pakunwrap
{
// What Create did.
enum class CreateResult_T
{
    e_Created,    // open for writing, and empty
    e_Failed,     // cannot be created or opened for writing
    e_IsKeptFile, // Path is the file to keep; it was neither opened nor changed
};

// Writes one output file at a time.
class IFileWriter
{
public:
    virtual ~IFileWriter() = default;

    // Creates Path, or empties it if it exists, for writing. Keep names a file
    // that must survive: when Path reaches that same file, by the same name,
    // through a symbolic link or as another hard link of it, nothing is
    // created or emptied. A Keep that does not exist protects nothing.
    virtual CreateResult_T Create(const std::string& Path, const std::string& Keep) = 0;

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
