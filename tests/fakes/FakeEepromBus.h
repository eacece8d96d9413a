#ifndef TESTS_FAKES_FAKEEEPROMBUS_H
#define TESTS_FAKES_FAKEEEPROMBUS_H

#include "FakeNVMDevice.h"
#include "II2CDrv.h"

#include <cstdint>

// An I2C bus with one EEPROM (two address bytes, high first) whose cells are
// a CFakeNVMDevice: each data transfer is one call on that memory, so its
// knobs fail, cut or tear the EEPROM driver's page transfers one by one.
//
//   Write      bytes 0 and 1 the address, the rest written there; a message
//              of two bytes or fewer moves nothing
//   WriteRead  the two address bytes, then a read from there
//   Probe      ProbeResult
// A failing memory call gives e_I2C_Failure. Plain reads are not served.
class CFakeEepromBus : public II2CDrv
{
public:
    explicit CFakeEepromBus(CFakeNVMDevice& Memory) : m_Memory(Memory) {}

    uint32_t Write(uint16_t, const uint8_t* pData, size_t SizeBytes) override
    {
        if (SizeBytes <= 2)
            return e_I2C_Success;
        return _Result(m_Memory.Write(_Address(pData), pData + 2, SizeBytes - 2));
    }

    uint32_t Read(uint16_t, uint8_t*, size_t) override { return e_I2C_Failure; }

    uint32_t WriteRead(uint16_t, const uint8_t* pWriteData, size_t WriteSizeBytes, uint8_t* pReadBuffer,
                       size_t ReadSizeBytes) override
    {
        if (WriteSizeBytes != 2)
            return e_I2C_Failure;
        return _Result(m_Memory.Read(_Address(pWriteData), pReadBuffer, ReadSizeBytes));
    }

    uint32_t Probe(uint16_t) override { return ProbeResult; }

    uint32_t ProbeResult = e_I2C_Success;

private:
    static uint32_t _Address(const uint8_t* pBytes) { return (static_cast<uint32_t>(pBytes[0]) << 8) | pBytes[1]; }
    static uint32_t _Result(uint32_t MemoryResult) { return MemoryResult == 1 ? e_I2C_Success : e_I2C_Failure; }

    CFakeNVMDevice& m_Memory;
};

#endif
