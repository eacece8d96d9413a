#ifndef T6MANAGER_MANAGERSTORE_H
#define T6MANAGER_MANAGERSTORE_H

#include "I2CEEPROMDriver.h"
#include "II2CDrv.h"
#include "INVMDevice.h"
#include "IShell.h"
#include "ISystemLog.h"
#include "PacedNVMDevice.h"

#include <memory>
#include <string>

namespace DataStore
{
class IDataStore;
}
class CFileNVMDevice;
class CGuardedNVMDevice;
class CMemoryNVMDevice;

// The manager's data store and the devices under it. Its construction decides
// where the bytes live: in the EEPROM when one answers on the bus, else in
// the NVM file. A file found beside an answering EEPROM hands its unit data
// over to the EEPROM once and is removed. A device that cannot be read leaves
// the unit with a blank store in memory, so that it can still be reached.
class CManagerStore
{
public:
    // Builds the store before it returns: afterwards GetDataStore() is never
    // null.
    //   pI2cDrv: the I2C bus, borrowed; null: no usable bus, no EEPROM.
    //   pWriteProtect: the EEPROM's write-protect line, borrowed; null: no
    //     line to drive.
    //   NVMFileName: the file that holds the device image on a unit without
    //     the EEPROM.
    //   Shell: removes the file; Log: tells which device was chosen and what
    //     failed. Both borrowed.
    //   pClock: paces the store's retries of writes that its device refuses,
    //     borrowed, required.
    // Every borrowed object must outlive this one.
    CManagerStore(II2CDrv* pI2cDrv, CI2CEEPROMDriver::IWriteProtectInterface* pWriteProtect,
                  const std::string& NVMFileName, IShell& Shell, ISystemLog& Log, CPacedNVMDevice::IClock* pClock);

    // Deletes the store without writing pending changes, then the devices;
    // the file device stores its image once more as it goes.
    ~CManagerStore();

    CManagerStore(const CManagerStore&) = delete;
    CManagerStore& operator=(const CManagerStore&) = delete;

    // Never null. Not owned by the caller.
    DataStore::IDataStore* GetDataStore() const { return m_pDataStore.get(); }

    // False when the store is the blank stand-in in memory because its device
    // could not be read: it then holds nothing of the unit's own.
    bool HoldsUnitData() const;

private:
    void _ChooseDevice();
    void _CarryOverFileToEEPROM();
    std::unique_ptr<DataStore::IDataStore> _CreateStore(CGuardedNVMDevice& Guard);
    void _CreateMainStore();
    void _DeleteFile();

    II2CDrv* m_pI2cDrv;
    CI2CEEPROMDriver::IWriteProtectInterface* m_pWriteProtect;
    std::string m_NVMFileName;
    IShell& m_Shell;
    ISystemLog& m_Log;
    CPacedNVMDevice::IClock* m_pClock;

    // Destroyed in the reverse of this order: the store first, then what
    // stands between it and its device, then the devices themselves.
    std::unique_ptr<CI2CEEPROMDriver> m_pEEPROMDriver;
    std::unique_ptr<CFileNVMDevice> m_pFileNVMDevice;
    // The blank stand-in used when the chosen device cannot be read.
    std::unique_ptr<CMemoryNVMDevice> m_pMemoryNVMDevice;
    // The device the store uses: one of the three above.
    INVMDevice* m_pNVMDevice;
    // Below the guard: keeps the retries of refused writes to a bounded pace.
    std::unique_ptr<CPacedNVMDevice> m_pPacedDevice;
    // The store's device row points here: it stands between the store and
    // m_pNVMDevice so that a device that cannot be read is noticed.
    std::unique_ptr<CGuardedNVMDevice> m_pGuardedDevice;
    std::unique_ptr<DataStore::IDataStore> m_pDataStore;
};

#endif
