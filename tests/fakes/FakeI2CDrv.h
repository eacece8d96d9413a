#ifndef TESTS_FAKES_FAKEI2CDRV_H
#define TESTS_FAKES_FAKEI2CDRV_H

#include "II2CDrv.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// An I2C bus that records every call and serves one memory device: the first
// two bytes of a Write, and the write part of a WriteRead, are a big-endian
// address into Memory; the rest of a Write is stored there and a WriteRead
// reads from there. A plain Read fills the buffer with ReadFill.
//
// Calls are numbered from 1 in the order they arrive; FailCalls maps a call
// number to the result that call gives instead of 1 (a failing call moves no
// data). With pTimeline set, each call also appends a line such as
// "write 50: 00 1c 01 02" or "writeread 50: 00 05 -> 32" to it, for tests
// that check the order against other fakes.
class CFakeI2CDrv : public II2CDrv
{
public:
    struct Call_t
    {
        std::string Kind; // "write", "read", "writeread" or "probe"
        uint16_t Address;
        std::vector<uint8_t> Written;
        size_t ReadSizeBytes;
    };

    explicit CFakeI2CDrv(size_t MemoryBytes = 0x10000) : Memory(MemoryBytes, 0) {}

    uint32_t Write(uint16_t Address, const uint8_t* pData, size_t SizeBytes) override
    {
        const uint32_t Result = _Record("write", Address, pData, SizeBytes, 0);
        if (Result == e_I2C_Success && SizeBytes >= 2)
            for (size_t i = 2; i < SizeBytes; ++i)
                Memory.at(_AddressOf(pData) + i - 2) = pData[i];
        return Result;
    }

    uint32_t Read(uint16_t Address, uint8_t* pBuffer, size_t SizeBytes) override
    {
        const uint32_t Result = _Record("read", Address, nullptr, 0, SizeBytes);
        if (Result == e_I2C_Success)
            for (size_t i = 0; i < SizeBytes; ++i)
                pBuffer[i] = ReadFill;
        return Result;
    }

    uint32_t WriteRead(uint16_t Address, const uint8_t* pWriteData, size_t WriteSizeBytes, uint8_t* pReadBuffer,
                       size_t ReadSizeBytes) override
    {
        const uint32_t Result = _Record("writeread", Address, pWriteData, WriteSizeBytes, ReadSizeBytes);
        if (Result == e_I2C_Success)
            for (size_t i = 0; i < ReadSizeBytes; ++i)
                pReadBuffer[i] = Memory.at(_AddressOf(pWriteData) + i);
        return Result;
    }

    uint32_t Probe(uint16_t Address) override
    {
        const uint32_t Result = _Record("probe", Address, nullptr, 0, 0);
        return Result == e_I2C_Success ? ProbeResult : Result;
    }

    std::vector<Call_t> Calls;
    std::map<size_t, uint32_t> FailCalls;
    std::vector<uint8_t> Memory;
    uint8_t ReadFill = 0xA5;
    uint32_t ProbeResult = e_I2C_Success;
    std::vector<std::string>* pTimeline = nullptr;

private:
    static size_t _AddressOf(const uint8_t* pBytes) { return (static_cast<size_t>(pBytes[0]) << 8) | pBytes[1]; }

    uint32_t _Record(const char* Kind, uint16_t Address, const uint8_t* pWritten, size_t WrittenBytes,
                     size_t ReadSizeBytes)
    {
        Calls.push_back({Kind, Address, std::vector<uint8_t>(pWritten, pWritten + WrittenBytes), ReadSizeBytes});
        if (pTimeline)
        {
            char Line[16];
            std::snprintf(Line, sizeof Line, "%s %02x:", Kind, static_cast<unsigned>(Address));
            std::string Text = Line;
            for (size_t i = 0; i < WrittenBytes; ++i)
            {
                std::snprintf(Line, sizeof Line, " %02x", static_cast<unsigned>(pWritten[i]));
                Text += Line;
            }
            if (ReadSizeBytes > 0)
                Text += " -> " + std::to_string(ReadSizeBytes);
            pTimeline->push_back(Text);
        }
        const auto Failure = FailCalls.find(Calls.size());
        return Failure == FailCalls.end() ? static_cast<uint32_t>(e_I2C_Success) : Failure->second;
    }
};

#endif
