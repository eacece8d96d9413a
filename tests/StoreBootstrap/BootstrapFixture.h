#ifndef TESTS_STOREBOOTSTRAP_BOOTSTRAPFIXTURE_H
#define TESTS_STOREBOOTSTRAP_BOOTSTRAPFIXTURE_H

#include "CfgManager.h"
#include "FileNVMDevice.h"
#include "I2CEEPROMDriver.h"
#include "IDataStore.h"
#include "ManagerDataStore.h"
#include "fakes/FakeI2CDrv.h"
#include "fakes/CFakeShell.h"
#include "fakes/CFakeSystemLog.h"
#include "fakes/FakeWriteProtect.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using Objects_t = std::map<uint32_t, std::vector<uint8_t>>;

inline std::vector<uint8_t> Text(const std::string& Characters)
{
    return std::vector<uint8_t>(Characters.begin(), Characters.end());
}

// Writes Objects into a store of the manager's tables on Device and flushes
// it, as an earlier run of the manager would have.
inline void WriteObjects(INVMDevice& Device, const Objects_t& Objects)
{
    const DataStore::NVMDevice_T Row = {ManagerDataStore::c_NVMDeviceID, &Device,
                                        ManagerDataStore::c_NVMDeviceSizeBytes,
                                        ManagerDataStore::c_UnprotectedSizeBytes};
    std::unique_ptr<DataStore::IDataStore> pStore(
        DataStore::CreateIDataStore(ManagerDataStore::c_DataStoreVersion, ManagerDataStore::ObjectTable(),
                                    {&Row, sizeof Row}, ManagerDataStore::DefaultsTable()));
    for (const auto& Object : Objects)
        ASSERT_EQ(DataStore::e_Result_Success,
                  pStore->Write(Object.first, Object.second.data(), Object.second.size(), 0));
    ASSERT_EQ(DataStore::e_Result_Success, pStore->Process());
}

inline std::vector<uint8_t> ReadObject(DataStore::IDataStore& Store, uint32_t ObjectId)
{
    std::vector<uint8_t> Bytes(Store.GetObjectSize(ObjectId), 0);
    EXPECT_EQ(DataStore::e_Result_Success, Store.Read(ObjectId, Bytes.data(), Bytes.size(), 0));
    return Bytes;
}

// A clock for the pace of write retries that stands still until the test
// moves it.
class CFakePaceClock : public CPacedNVMDevice::IClock
{
public:
    uint32_t GetTimeMs() override { return Now; }
    uint32_t Now = 0;
};

// The fake bus, able to refuse every plain write (the EEPROM's page writes)
// while reads still work.
class CTestI2CDrv : public CFakeI2CDrv
{
public:
    uint32_t Write(uint16_t Address, const uint8_t* pData, size_t SizeBytes) override
    {
        if (!bRefuseWrites)
            return CFakeI2CDrv::Write(Address, pData, SizeBytes);
        Calls.push_back({"write", Address, std::vector<uint8_t>(pData, pData + SizeBytes), 0});
        return e_I2C_Failure;
    }

    bool bRefuseWrites = false;
};

// The manager's bootstrap on a fake bus with a blank EEPROM at 0x50, a file
// in a scratch directory, a recording write-protect line, a shell that plays
// "rm" of that file, answers from its Outputs and records everything, a recording log, and a clock for
// the pace of write retries.
class BootstrapFixture : public ::testing::Test
{
protected:
    BootstrapFixture() : FileName(Scratch / "VexT6NVM.bin")
    {
        std::fill(I2c.Memory.begin(), I2c.Memory.begin() + ManagerDataStore::c_NVMDeviceSizeBytes, 0xFF);
        Shell.OnCommand = [this](const std::string& Command)
        {
            if (Command == "rm " + FileName)
                std::remove(FileName.c_str());
            const auto Output = Shell.Outputs.find(Command);
            return Output == Shell.Outputs.end() ? std::string() : Output->second;
        };
    }

    std::unique_ptr<CfgManager> Start(II2CDrv* pBus)
    {
        return std::make_unique<CfgManager>(pBus, &Options, &WriteProtect, &Shell, &Log, FileName, &Clock);
    }

    bool FileExists() const { return ::access(FileName.c_str(), F_OK) == 0; }

    // Bytes of the EEPROM, straight from the fake part.
    std::vector<uint8_t> Eeprom(size_t Offset, size_t SizeBytes) const
    {
        return std::vector<uint8_t>(I2c.Memory.begin() + Offset, I2c.Memory.begin() + Offset + SizeBytes);
    }

    void WriteEeprom(const Objects_t& Objects)
    {
        CI2CEEPROMDriver Driver(&I2c, ManagerDataStore::c_EEPROMI2CAddress, ManagerDataStore::c_NVMDeviceSizeBytes,
                                nullptr);
        WriteObjects(Driver, Objects);
        I2c.Calls.clear();
    }

    void WriteFile(const Objects_t& Objects)
    {
        CFileNVMDevice File(FileName, ManagerDataStore::c_NVMDeviceSizeBytes);
        WriteObjects(File, Objects);
    }

    size_t I2cCalls(const std::string& Kind) const
    {
        return static_cast<size_t>(std::count_if(I2c.Calls.begin(), I2c.Calls.end(),
                                                 [&](const CFakeI2CDrv::Call_t& Call) { return Call.Kind == Kind; }));
    }

    CScratchDirectory Scratch;
    std::string FileName;
    Options_t Options;
    CTestI2CDrv I2c;
    CFakeWriteProtect WriteProtect;
    CFakeShell Shell;
    CFakeSystemLog Log;
    CFakePaceClock Clock;
};

#endif
