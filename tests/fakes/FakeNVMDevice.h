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
//                            success but change nothing (the program would be gone)
//   TearWrite = k            power is cut during write k, which leaves its
//                            range as Tear says, and later writes are lost as
//                            above
//   Tear                     e_Tear_HalfLands: the first half of the bytes
//                            land, the rest keep their old values;
//                            e_Tear_Erased: the whole range reads 0xFF (cut
//                            between a page's erase and its programming);
//                            e_Tear_Garbage: the range holds scrambled bytes,
//                            as a whole neither the old nor the new ones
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

    enum Tear_T
    {
        e_Tear_HalfLands,
        e_Tear_Erased,
        e_Tear_Garbage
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
        if (Number == TearWrite)
        {
            _Tear(Offset, pBytes, SizeBytes);
            bPowerCut = true;
            return e_NVM_Success;
        }
        if (SizeBytes > 0)
            std::memcpy(&Image[Offset], pBytes, SizeBytes);
        Calls.back().bLanded = true;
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
    Tear_T Tear = e_Tear_HalfLands;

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

    void _Tear(uint32_t Offset, const uint8_t* pBytes, size_t SizeBytes)
    {
        for (size_t i = 0; i < SizeBytes; ++i)
        {
            uint8_t& Byte = Image[Offset + i];
            if (Tear == e_Tear_HalfLands)
                Byte = i < SizeBytes / 2 ? pBytes[i] : Byte;
            else if (Tear == e_Tear_Erased)
                Byte = 0xFF;
            else
                Byte = static_cast<uint8_t>(~(pBytes[i] ^ Byte) + 37 * i + Writes);
        }
    }

    bool bPowerCut = false;
};

#endif
