/*
 * Checks what tearing down a CManagerStore does with a write the data store still holds as
 * pending. On the file device, teardown writes the file again with the image as start left it, so
 * the TLA serial at 0x20 keeps its old value. On the EEPROM, teardown makes no bus write and the
 * part keeps its old bytes.
 */
#include "BootstrapFixture.h"
#include "ManagerStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace ManagerDataStore;

namespace
{
class ManagerStoreTest : public BootstrapFixture
{
protected:
    std::unique_ptr<CManagerStore> Build(II2CDrv* pBus)
    {
        // Hands the fixture's shared fakes to the store; a null pBus means there is no I2C bus.
        return std::make_unique<CManagerStore>(pBus, &WriteProtect, FileName, Shell, Log, &Clock);
    }
};
} // namespace

// The store goes first and writes nothing that is pending; the file device
// after it stores its image once more, as the last start left it.
TEST_F(ManagerStoreTest, EndingOnTheFileDropsPendingChangesAndWritesTheImageOnceMore)
{
    WriteFile({{c_Object_TLASerial, Text("11223344")}});
    auto pStore = Build(nullptr);
    ASSERT_TRUE(pStore->HoldsUnitData());
    ASSERT_EQ(DataStore::e_Result_Success, pStore->GetDataStore()->Write(c_Object_TLASerial, "55667788", 8, 0));
    // Deleting the file here makes its presence after the reset show that teardown wrote it.
    std::remove(FileName.c_str());

    pStore.reset();

    const std::vector<uint8_t> File = ReadWholeFile(FileName);
    ASSERT_EQ(c_NVMDeviceSizeBytes, File.size());
    EXPECT_EQ(Text("11223344"), std::vector<uint8_t>(File.begin() + 0x20, File.begin() + 0x28));
}

TEST_F(ManagerStoreTest, EndingOnTheEepromDropsPendingChangesWithoutABusWrite)
{
    WriteEeprom({{c_Object_TLASerial, Text("11223344")}});
    auto pStore = Build(&I2c);
    ASSERT_TRUE(Log.Has("EEPROM Storage Enabled."));
    ASSERT_EQ(DataStore::e_Result_Success, pStore->GetDataStore()->Write(c_Object_TLASerial, "55667788", 8, 0));
    // Clears the call log so only bus traffic from teardown is counted below.
    I2c.Calls.clear();

    pStore.reset();

    EXPECT_EQ(0u, I2cCalls("write"));
    EXPECT_EQ(Text("11223344"), Eeprom(0x20, 8));
}
