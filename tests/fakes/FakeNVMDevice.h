#ifndef TESTS_FAKES_FAKENVMDEVICE_H
#define TESTS_FAKES_FAKENVMDEVICE_H

#include "INVMDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

// A non-volatile memory in a byte vector that records every call and can
// misbehave on purpose. Calls are numbered from 1, reads and writes
// separately.
//
//   FailWrites / FailReads   these calls return 2 and move no data
//   RefuseWrites             every write returns 2 and moves no data
//   FreezeAfterWrite = k     power is cut after write k: later writes report
//                            1 but change nothing (the program would be gone)
//   TearWrite = k            power is cut during write k: only its first half
//                            lands, and later writes are lost as above
//
// An access outside the memory is a test failure and returns 2.
class CFakeNVMDevice : public INVMDevice
{
public:
    struct Call_t
    {
        bool bWrite;
        uint32_t Offset;
        size_t SizeBytes;
        std::vector<uint8_t> Data; // the bytes offered, for writes
        bool bLanded;              // a write whose bytes all reached the memory
    };

    explicit CFakeNVMDevice(size_t SizeBytes, uint8_t Fill = 0xFF) : Image(SizeBytes, Fill) {}
    explicit CFakeNVMDevice(std::vector<uint8_t> Start) : Image(std::move(Start)) {}

    uint32_t Write(uint32_t Offset, const void* pData, size_t SizeBytes) override
    {
        const auto* pBytes = static_cast<const uint8_t*>(pData);
        Calls.push_back({true, Offset, SizeBytes, std::vector<uint8_t>(pBytes, pBytes + SizeBytes), false});
        const size_t Number = ++Writes;
        if (!_InRange(Offset, SizeBytes))
            return 2;
        if (RefuseWrites || FailWrites.count(Number))
            return 2;
        if (bPowerCut)
            return 1;
        size_t Landing = SizeBytes;
        if (Number == TearWrite)
        {
            Landing = SizeBytes / 2;
            bPowerCut = true;
        }
        if (Landing > 0)
            std::memcpy(&Image[Offset], pBytes, Landing);
        Calls.back().bLanded = Landing == SizeBytes;
        if (Number == FreezeAfterWrite)
            bPowerCut = true;
        return 1;
    }

    uint32_t Read(uint32_t Offset, void* pBuffer, size_t SizeBytes) override
    {
        Calls.push_back({false, Offset, SizeBytes, {}, false});
        const size_t Number = ++Reads;
        if (!_InRange(Offset, SizeBytes) || FailReads.count(Number))
            return 2;
        if (SizeBytes > 0)
            std::memcpy(pBuffer, &Image[Offset], SizeBytes);
        return 1;
    }

    std::vector<Call_t> WriteCalls() const
    {
        std::vector<Call_t> Result;
        for (const Call_t& Call : Calls)
            if (Call.bWrite)
                Result.push_back(Call);
        return Result;
    }

    bool PowerWasCut() const { return bPowerCut; }

    std::vector<uint8_t> Image;
    std::vector<Call_t> Calls;
    size_t Writes = 0;
    size_t Reads = 0;

    std::set<size_t> FailWrites;
    std::set<size_t> FailReads;
    bool RefuseWrites = false;
    size_t FreezeAfterWrite = 0;
    size_t TearWrite = 0;

private:
    bool _InRange(uint32_t Offset, size_t SizeBytes)
    {
        if (uint64_t(Offset) + SizeBytes <= Image.size())
            return true;
        ADD_FAILURE() << "device access outside the memory: offset " << Offset << ", " << SizeBytes << " bytes";
        return false;
    }

    bool bPowerCut = false;
};

#endif
