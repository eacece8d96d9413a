/*
 * Runs every INVMDevice kind through one table of offset and size rows. Empty, past-end and
 * wrapping ranges must fail, an accepted range must move exactly its bytes, and a refused one must
 * leave the buffer, the image and any bus untouched. Each kind's factory also returns its fake bus
 * when there is one, so that bus calls can be counted around refused accesses.
 */
#include "FileNVMDevice.h"
#include "I2CEEPROMDriver.h"
#include "MemoryNVMDevice.h"
#include "fakes/FakeI2CDrv.h"
#include "fakes/FakeNVMDevice.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// Every device, and the fake the store's tests stand on, keeps the same
// rules on range and zero length.
namespace
{
// A 64-byte device, two 32-byte pages for the EEPROM driver.
constexpr size_t c_DeviceBytes = 64;

// A device under test with whatever it stands on.
struct Subject_t
{
    // pDevice is declared last, so it is destroyed first, before the bus it points into.
    std::unique_ptr<CFakeI2CDrv> pBus;
    std::unique_ptr<INVMDevice> pDevice;
};

struct Kind_t
{
    const char* pName;
    // Builds a fresh subject for each row; only the file device uses the name.
    std::function<Subject_t(const std::string& FileName)> Make;
    // The fake takes a range past its end for a fault of the code under
    // test, and says so.
    bool bRangeBreachFailsTest;
};

const Kind_t c_Kinds[] = {
    {"EEPROM driver",
     [](const std::string&)
     {
         Subject_t Subject;
         Subject.pBus = std::make_unique<CFakeI2CDrv>(c_DeviceBytes);
         Subject.pDevice = std::make_unique<CI2CEEPROMDriver>(Subject.pBus.get(), 0x50, c_DeviceBytes, nullptr);
         return Subject;
     },
     false},
    {"file device",
     [](const std::string& FileName) {
         return Subject_t{nullptr, std::make_unique<CFileNVMDevice>(FileName, c_DeviceBytes)};
     },
     false},
    {"memory device",
     [](const std::string&) {
         return Subject_t{nullptr, std::make_unique<CMemoryNVMDevice>(c_DeviceBytes)};
     },
     false},
    {"fake device",
     [](const std::string&) {
         return Subject_t{nullptr, std::make_unique<CFakeNVMDevice>(c_DeviceBytes)};
     },
     true},
};

struct Row_t
{
    const char* pName;
    uint32_t Offset;
    size_t SizeBytes;
    bool bAccepted;
};

// Only two rows are accepted: the last byte and the whole device. The rest are empty, past the end
// or wrapping.
const Row_t c_Rows[] = {
    {"nothing at the start", 0, 0, false},
    {"nothing at the end", c_DeviceBytes, 0, false},
    {"nothing past the end", 1000, 0, false},
    {"nothing at the highest offset", std::numeric_limits<uint32_t>::max(), 0, false},
    {"the last byte", c_DeviceBytes - 1, 1, true},
    {"the whole device", 0, c_DeviceBytes, true},
    {"one byte past the end", c_DeviceBytes, 1, false},
    {"one byte too many", 1, c_DeviceBytes, false},
    {"an offset whose sum wraps", std::numeric_limits<uint32_t>::max(), 1, false},
    {"a size whose sum wraps", 1, std::numeric_limits<size_t>::max(), false},
};

class NVMDeviceContractTest : public ::testing::Test
{
protected:
    static std::vector<uint8_t> Image(INVMDevice& Device)
    {
        std::vector<uint8_t> Bytes(c_DeviceBytes);
        EXPECT_EQ(INVMDevice::e_NVM_Success, Device.Read(0, Bytes.data(), Bytes.size()));
        return Bytes;
    }

    // Runs one access; for the fake, a range past its end must also be
    // reported as a test failure.
    static uint32_t Access(const Kind_t& Kind, const Row_t& Row, const std::function<uint32_t()>& Call)
    {
        uint32_t Result = 0;
        // Zero-size rows are excluded, so the fake must refuse them without reporting a failure.
        if (Kind.bRangeBreachFailsTest && Row.SizeBytes > 0 && !Row.bAccepted)
        {
            // The fake's reported failure must contain this text, or the expectation itself fails.
            EXPECT_NONFATAL_FAILURE(Result = Call(), "outside the memory");
        }
        else
            Result = Call();
        return Result;
    }

    CScratchDirectory Dir;
    const std::string FileName = Dir / "nvm.bin";
};

TEST_F(NVMDeviceContractTest, EveryDeviceRefusesEmptyAndOutsideRangesAndMovesNothingForThem)
{
    // One byte more than the device, so that no accepted access reaches the end.
    std::vector<uint8_t> Pattern(c_DeviceBytes + 1);
    for (size_t i = 0; i < Pattern.size(); ++i)
        Pattern[i] = static_cast<uint8_t>(0xA0 + i);

    for (const Kind_t& Kind : c_Kinds)
        for (const Row_t& Row : c_Rows)
        {
            SCOPED_TRACE(std::string(Kind.pName) + ", " + Row.pName);
            // Removing the file each row makes the file device start blank, with no earlier row's
            // store carried over.
            std::filesystem::remove(FileName);
            Subject_t Subject = Kind.Make(FileName);
            INVMDevice& Device = *Subject.pDevice;
            // The image before the accesses lets the test show that a refused write changed
            // nothing.
            const std::vector<uint8_t> Before = Image(Device);
            // Counted after Image, so the read that produced Before is not taken for traffic from
            // a refused access.
            const size_t BusCalls = Subject.pBus ? Subject.pBus->Calls.size() : 0;
            const uint32_t Expected = Row.bAccepted ? INVMDevice::e_NVM_Success : INVMDevice::e_NVM_Failure;
            // The rules let an empty access pass no buffer at all.
            const uint8_t* pData = Row.SizeBytes == 0 ? nullptr : Pattern.data();
            std::vector<uint8_t> Buffer(c_DeviceBytes + 1, 0x77);
            // The read buffer likewise is null for an empty access.
            uint8_t* pBuffer = Row.SizeBytes == 0 ? nullptr : Buffer.data();

            // The write comes first, so an accepted read returns the pattern just written.
            EXPECT_EQ(Expected, Access(Kind, Row, [&] { return Device.Write(Row.Offset, pData, Row.SizeBytes); }));
            EXPECT_EQ(Expected, Access(Kind, Row, [&] { return Device.Read(Row.Offset, pBuffer, Row.SizeBytes); }));
            if (Subject.pBus && !Row.bAccepted)
            {
                EXPECT_EQ(BusCalls, Subject.pBus->Calls.size()) << "a refused access reached the bus";
            }

            if (Row.bAccepted)
            {
                EXPECT_EQ(std::vector<uint8_t>(Pattern.begin(), Pattern.begin() + Row.SizeBytes),
                          std::vector<uint8_t>(Buffer.begin(), Buffer.begin() + Row.SizeBytes));
                // Buffer has one spare byte, so the byte after the range, Buffer[64] for the whole
                // device, shows any overrun.
                EXPECT_EQ(0x77, Buffer[Row.SizeBytes]) << "a read past its range";
            }
            else
            {
                // A refused read leaves every byte at 0x77; with size 0 the buffer was not even
                // passed.
                EXPECT_EQ(std::vector<uint8_t>(Buffer.size(), 0x77), Buffer);
                // A refused write left the device image as it was.
                EXPECT_EQ(Before, Image(Device));
            }
        }
}
} // namespace
