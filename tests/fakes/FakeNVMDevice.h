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
//   FailWrites / FailReads   these calls fail and move no data
//   RefuseWrites             every write fails and moves no data
//   FreezeAfterWrite = k     power is cut after write k: later writes report
//                            success but change nothing (the program would be
//                            gone)
//   TearWrite = k            power is cut during write k: only its first half
//                            lands, and later writes are lost as above
//
// A zero-length access is refused as INVMDevice's rules say. An access
// outside the memory is a test failure, and refused too.
class CFakeNVMDevice : public INVMDevice
{
public:
    struct Call_t
    {
        bool bWrite;
        uint32_t Offset;
        size_t SizeBytes;
        std::vector<uint8_t> Data; // the bytes offered, for writes in range
        bool bLanded;              // a write whose bytes all reached the memory
    };

    explicit CFakeNVMDevice(size_t SizeBytes, uint8_t Fill = 0xFF) : Image(SizeBytes, Fill) {}
    explicit CFakeNVMDevice(std::vector<uint8_t> Start) : Image(std::move(Start)) {}

    uint32_t Write(uint32_t Offset, const void* pData, size_t SizeBytes) override
    {
        const auto* pBytes = static_cast<const uint8_t*>(pData);
        Calls.push_back({true, Offset, SizeBytes, {}, false});
        const size_t Number = ++Writes;
        if (!_InRange(Offset, SizeBytes))
            return e_NVM_Failure;
        Calls.back().Data.assign(pBytes, pBytes + SizeBytes);
        if (RefuseWrites || FailWrites.count(Number))
            return e_NVM_Failure;
        if (bPowerCut)
            return e_NVM_Success;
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
        return e_NVM_Success;
    }

    uint32_t Read(uint32_t Offset, void* pBuffer, size_t SizeBytes) override
    {
        Calls.push_back({false, Offset, SizeBytes, {}, false});
        const size_t Number = ++Reads;
        if (!_InRange(Offset, SizeBytes) || FailReads.count(Number))
            return e_NVM_Failure;
        std::memcpy(pBuffer, &Image[Offset], SizeBytes);
        return e_NVM_Success;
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
        if (SizeBytes == 0)
            return false;
        if (IsValidRange(Offset, SizeBytes, Image.size()))
            return true;
        ADD_FAILURE() << "device access outside the memory: offset " << Offset << ", " << SizeBytes << " bytes";
        return false;
    }

    bool bPowerCut = false;
};

#endif
