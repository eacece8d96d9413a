#ifndef TESTS_FAKES_FAKEWRITEPROTECT_H
#define TESTS_FAKES_FAKEWRITEPROTECT_H

#include "I2CEEPROMDriver.h"

#include <string>
#include <vector>

// A write-protect line that counts its calls and tracks its level. With
// pTimeline set, each call appends "unprotect" or "protect" to it.
class CFakeWriteProtect : public CI2CEEPROMDriver::IWriteProtectInterface
{
public:
    void DisableWriteProtect() override
    {
        ++Disables;
        bProtected = false;
        if (pTimeline)
            pTimeline->push_back("unprotect");
    }

    void EnableWriteProtect() override
    {
        ++Enables;
        bProtected = true;
        if (pTimeline)
            pTimeline->push_back("protect");
    }

    int Disables = 0;
    int Enables = 0;
    bool bProtected = true;
    std::vector<std::string>* pTimeline = nullptr;
};

#endif
