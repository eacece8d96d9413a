#ifndef TESTS_PAKUNWRAP_SCRATCHDIRECTORY_H
#define TESTS_PAKUNWRAP_SCRATCHDIRECTORY_H

#include <string>
#include <vector>

// A fresh directory under /tmp, removed with its contents on destruction.
class CScratchDirectory
{
public:
    CScratchDirectory();
    ~CScratchDirectory();
    std::string Path(const std::string& Name) const;

private:
    std::string m_Path;
};

void WriteFileBytes(const std::string& Path, const std::vector<unsigned char>& Bytes);
std::vector<unsigned char> ReadFileBytes(const std::string& Path);
bool FileExists(const std::string& Path);

#endif
