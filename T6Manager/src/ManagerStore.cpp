#include "ManagerStore.h"

#include "FileNVMDevice.h"
#include "GuardedNVMDevice.h"
#include "IDataStore.h"
#include "ManagerDataStore.h"
#include "MemoryNVMDevice.h"
#include "ShellQuote.h"
#include "VexAssert.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
const char* const c_Source = "src/CfgManager";
} // namespace

using namespace ManagerDataStore;

CManagerStore::CManagerStore(II2CDrv* pI2cDrv, CI2CEEPROMDriver::IWriteProtectInterface* pWriteProtect,
                             const std::string& NVMFileName, IShell& Shell, ISystemLog& Log,
                             CPacedNVMDevice::IClock* pClock)
    : m_pI2cDrv(pI2cDrv), m_pWriteProtect(pWriteProtect), m_NVMFileName(NVMFileName), m_Shell(Shell), m_Log(Log),
      m_pClock(pClock), m_pNVMDevice(nullptr)
{
    _ChooseDevice();
    _CreateMainStore();
    if (m_pDataStore == nullptr)
    {
        // Keep announcing and answering, so that a service tool can still
        // reach the module; the device keeps its data for a later start.
        m_Log.Log(ISystemLog::e_Log_Error,
                  "Cannot read the %s: going on with a blank data store in memory, nothing will be kept.",
                  m_pNVMDevice == m_pEEPROMDriver.get() ? "EEPROM" : "NVM file");
        m_pMemoryNVMDevice.reset(new CMemoryNVMDevice(c_NVMDeviceSizeBytes));
        m_pNVMDevice = m_pMemoryNVMDevice.get();
        _CreateMainStore();
        VEX_ASSERT(m_pDataStore, c_Source);
    }
}

CManagerStore::~CManagerStore() = default;

std::unique_ptr<DataStore::IDataStore> CManagerStore::_CreateStore(CGuardedNVMDevice& Guard)
{
    const DataStore::NVMDevice_T Device = {c_NVMDeviceID, &Guard, c_NVMDeviceSizeBytes, c_UnprotectedSizeBytes};
    std::unique_ptr<DataStore::IDataStore> pStore(
        DataStore::CreateIDataStore(c_DataStoreVersion, ObjectTable(), {&Device, sizeof Device}, DefaultsTable()));
    if (Guard.ReadFailed())
    {
        // The store took the device for blank, and the guard kept that blank
        // image off the device; a store that does not hold the device's data
        // is of no use.
        pStore.reset();
    }
    return pStore;
}

void CManagerStore::_DeleteFile()
{
    m_Shell.RunCommand("rm " + ShellWord(m_NVMFileName));
}

void CManagerStore::_CarryOverFileToEEPROM()
{
    m_Log.Log(ISystemLog::e_Log_Info, "Building Eeprom Data From File...");
    CGuardedNVMDevice FileGuard(m_pFileNVMDevice.get());
    CGuardedNVMDevice EEPROMGuard(m_pEEPROMDriver.get());
    std::unique_ptr<DataStore::IDataStore> pFileStore = _CreateStore(FileGuard);
    std::unique_ptr<DataStore::IDataStore> pEEPROMStore = _CreateStore(EEPROMGuard);
    if (!pFileStore || !pEEPROMStore)
    {
        m_Log.Log(ISystemLog::e_Log_Error, "Cannot read the %s: %s kept for the next start.",
                  pFileStore ? "EEPROM" : "NVM file", m_NVMFileName.c_str());
        return;
    }

    // A file holds a value of the unit only where somebody wrote one. Where
    // it holds what a newly formatted store holds, the file may well be the
    // blank one that a start without the EEPROM (a bus that did not open, a
    // probe that went unanswered) made for itself, and carrying that over
    // would replace serial numbers and MAC addresses from the factory.
    std::string Left;
    for (const uint32_t ObjectId : c_CarryOverObjects)
    {
        std::vector<uint8_t> Buffer(pFileStore->GetObjectSize(ObjectId), 0);
        if (pFileStore->Read(ObjectId, Buffer.data(), Buffer.size(), 0) != DataStore::e_Result_Success)
            continue;
        if (IsBlankValue(ObjectId, Buffer.data(), Buffer.size()))
        {
            char Id[12];
            std::snprintf(Id, sizeof Id, " 0x%08x", static_cast<unsigned>(ObjectId));
            Left += Id;
            continue;
        }
        pEEPROMStore->Write(ObjectId, Buffer.data(), Buffer.size(), 0);
    }
    if (!Left.empty())
        m_Log.Log(ISystemLog::e_Log_Info, "Blank in the file, kept as the EEPROM holds them:%s", Left.c_str());
    pEEPROMStore->Process();
    pFileStore.reset();
    pEEPROMStore->Process();
    pEEPROMStore.reset();

    if (EEPROMGuard.WriteFailed())
    {
        // What did not reach the EEPROM is still in the file: the hand-over
        // runs again at the next start.
        m_Log.Log(ISystemLog::e_Log_Error, "Writing the EEPROM failed: %s kept for the next start.",
                  m_NVMFileName.c_str());
        return;
    }
    m_pFileNVMDevice.reset();
    _DeleteFile();
    m_Log.Log(ISystemLog::e_Log_Info, "Done Building Eeprom Data from file.");
}

void CManagerStore::_ChooseDevice()
{
    m_pFileNVMDevice.reset(new CFileNVMDevice(m_NVMFileName, c_NVMDeviceSizeBytes));
    if (!m_pFileNVMDevice->IsLoaded())
    {
        m_pFileNVMDevice.reset();
        _DeleteFile();
    }

    if (m_pI2cDrv == nullptr)
        m_Log.Log(ISystemLog::e_Log_Info, "No I2C bus: running without the EEPROM.");
    else if (m_pI2cDrv->Probe(c_EEPROMI2CAddress) == II2CDrv::e_I2C_Success)
    {
        if (m_pWriteProtect)
            m_pWriteProtect->EnableWriteProtect();
        m_pEEPROMDriver.reset(
            new CI2CEEPROMDriver(m_pI2cDrv, c_EEPROMI2CAddress, c_NVMDeviceSizeBytes, m_pWriteProtect));
    }

    if (m_pEEPROMDriver && m_pFileNVMDevice)
        _CarryOverFileToEEPROM();

    if (m_pEEPROMDriver)
    {
        m_Log.Log(ISystemLog::e_Log_Info, "EEPROM Storage Enabled.");
        m_pNVMDevice = m_pEEPROMDriver.get();
    }
    else if (m_pFileNVMDevice)
    {
        m_Log.Log(ISystemLog::e_Log_Info, "Using File-based Persistent Storage!");
        m_pNVMDevice = m_pFileNVMDevice.get();
    }
    else
    {
        // A unit without the EEPROM that lost its file, or a first start: a
        // new file, which the store fills with its defaults.
        m_Log.Log(ISystemLog::e_Log_Notice, "No EEPROM and no %s: the module starts blank, with a new file store.",
                  m_NVMFileName.c_str());
        m_pFileNVMDevice.reset(new CFileNVMDevice(m_NVMFileName, c_NVMDeviceSizeBytes));
        m_pNVMDevice = m_pFileNVMDevice.get();
    }
}

void CManagerStore::_CreateMainStore()
{
    const char* const Name = m_pNVMDevice == m_pEEPROMDriver.get()    ? "EEPROM"
                             : m_pNVMDevice == m_pFileNVMDevice.get() ? "NVM file"
                                                                      : "data store in memory";
    m_pGuardedDevice.reset();
    m_pPacedDevice.reset(new CPacedNVMDevice(m_pNVMDevice, Name, &m_Log, m_pClock));
    m_pGuardedDevice.reset(new CGuardedNVMDevice(m_pPacedDevice.get()));
    m_pDataStore = _CreateStore(*m_pGuardedDevice);
}

bool CManagerStore::HoldsUnitData() const
{
    return m_pMemoryNVMDevice == nullptr || m_pNVMDevice != m_pMemoryNVMDevice.get();
}
