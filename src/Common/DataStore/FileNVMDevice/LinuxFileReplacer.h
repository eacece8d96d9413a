#ifndef COMMON_DATASTORE_FILENVMDEVICE_LINUXFILEREPLACER_H
#define COMMON_DATASTORE_FILENVMDEVICE_LINUXFILEREPLACER_H

#include <cstddef>
#include <cstdint>
#include <string>

// Replaces a file's whole content so that a power cut at any moment leaves
// either the old or the new content under the name.
class CLinuxFileReplacer
{
public:
    // The suffix of the temporary file that is written beside Path, flushed
    // to the disk and renamed over Path.
    static const char* const c_TempSuffix;

    // Writes SizeBytes bytes from pData as the new content of Path. A Path
    // that exists keeps its permission bits. True when the content was
    // renamed into place and the directory entry flushed. On false Path holds
    // its old content, unless only the final directory flush failed, and no
    // temporary file is left behind except one that could not be created.
    static bool Replace(const std::string& Path, const uint8_t* pData, size_t SizeBytes);
};

#endif
