/*
 * Builds and runs the data store. The constructor creates a provider for each device row and
 * copies the object rows, giving automatically placed objects their offsets. It adds a RAM
 * provider when volatile bytes are needed, writes defaults where a provider's state, version or
 * table CRC disagrees, stamps version and CRC on every provider and runs Process once. Write and
 * Read find the row by id and forward to the provider named by the row's DeviceID. The
 * constructor's order matters: placement reads the device providers' sizes, and defaults must be
 * judged before the stamps overwrite what they compare.
 */
#include "DataStore.h"

#include "ByteOrder.h"
#include "Crc16.h"
#include "NVMStore.h"
#include "RAMStore.h"
#include "VexAssert.h"

#include <set>

namespace DataStore
{
namespace
{
const char* const c_Source = "src/Common/DataStore/DataStore";

// Six 32-bit fields of a row, 4 bytes each.
constexpr size_t c_ObjectRowBytes = 24;

// The CRC covers the rows as the caller wrote them, before placement, in a
// fixed big-endian form so that every host computes the same value.
uint16_t ObjectTableCRC(ConstPointer_T DataObjectsTable)
{
    const auto* pRows = static_cast<const DataObject_T*>(DataObjectsTable.pBuffer);
    uint16_t Crc = 0;
    // Rows are taken in table order, so reordering identical rows changes the CRC; an empty table
    // yields 0.
    for (size_t i = 0; i < DataObjectsTable.BufferSizeBytes / sizeof(DataObject_T); ++i)
    {
        const DataObject_T& Row = pRows[i];
        // Location is the caller's value; the offset _PlaceObjects assigns goes only into
        // m_Objects and never reaches this CRC.
        const uint32_t Fields[] = {Row.ObjectID,
                                   Row.ElementSizeBytes,
                                   Row.NumElements,
                                   Row.ObjectLocation.Storage,
                                   Row.ObjectLocation.DeviceID,
                                   Row.ObjectLocation.Location};
        uint8_t Bytes[c_ObjectRowBytes];
        for (size_t f = 0; f < 6; ++f)
            BigEndian::Write32(Bytes + 4 * f, Fields[f]);
        Crc = Crc16Update(Crc, Bytes, sizeof(Bytes));
    }
    return Crc;
}
} // namespace

IDataStore* CreateIDataStore(NVMPackedVersionNumber_T Version, ConstPointer_T DataObjectsTable,
                             ConstPointer_T NVMDeviceTable, ConstPointer_T Defaults)
{
    // A size that is not a whole number of rows would leave a trailing partial row that the loops
    // silently skip; it aborts here instead.
    VEX_ASSERT((DataObjectsTable.BufferSizeBytes % sizeof(DataObject_T)) == 0, c_Source);
    VEX_ASSERT((NVMDeviceTable.BufferSizeBytes % sizeof(NVMDevice_T)) == 0, c_Source);
    VEX_ASSERT((Defaults.BufferSizeBytes % sizeof(Default_T)) == 0, c_Source);
    return new CDataStore(Version, DataObjectsTable, NVMDeviceTable, Defaults);
}

CDataStore::CDataStore(NVMPackedVersionNumber_T Version, ConstPointer_T DataObjectsTable, ConstPointer_T NVMDeviceTable,
                       ConstPointer_T Defaults)
    : m_NonPersistentSizeBytes(0), m_Defaults(Defaults), m_Version(Version),
      m_ObjectTableCRC(ObjectTableCRC(DataObjectsTable)), m_bProcessing(false)
{
    // Must precede placement, which reads each device provider's protected size and only places
    // protected objects whose device has a provider.
    _CreateDeviceProviders(NVMDeviceTable);
    _PlaceObjects(DataObjectsTable);

    if (m_NonPersistentSizeBytes > 0)
    {
        IStoreProvider* NonPersistentStorage = new CRAMStore(c_DeviceID_NonPersistent, m_NonPersistentSizeBytes);
        VEX_ASSERT(NonPersistentStorage, c_Source);
        // A device row using c_DeviceID_NonPersistent as its id would collide with the RAM
        // provider, so it aborts.
        VEX_ASSERT(m_StoreProviders.count(c_DeviceID_NonPersistent) == 0, c_Source);
        m_StoreProviders[c_DeviceID_NonPersistent] = NonPersistentStorage;
    }

    // Runs before the stamping below because _NeedsDefaults compares the stored version and CRC;
    // stamping first would hide a version or table change and skip the defaults.
    _WriteDefaults(true);

    for (auto& Entry : m_StoreProviders)
    {
        IStoreProvider* pProvider = Entry.second;
        // Set only on a mismatch, leaving matching providers untouched.
        if (pProvider->GetVersion() != m_Version)
            pProvider->SetVersion(m_Version);
        if (pProvider->GetObjectTableCRC() != m_ObjectTableCRC)
            pProvider->SetObjectTableCRC(m_ObjectTableCRC);
    }

    // A fresh or repaired device is written before the store is handed out.
    Process();
}

CDataStore::~CDataStore()
{
    // Every provider, the RAM one included, belongs to the store; the devices behind them stay
    // with the caller.
    for (auto& Entry : m_StoreProviders)
        delete Entry.second;
}

void CDataStore::_CreateDeviceProviders(ConstPointer_T NVMDeviceTable)
{
    const auto* pDevices = static_cast<const NVMDevice_T*>(NVMDeviceTable.pBuffer);
    for (size_t i = 0; i < NVMDeviceTable.BufferSizeBytes / sizeof(NVMDevice_T); ++i)
    {
        // Duplicate DeviceIDs in the device table abort.
        VEX_ASSERT(m_StoreProviders.count(pDevices[i].DeviceID) == 0, c_Source);
        IStoreProvider* pStorageProvider = new CNVMStore(pDevices[i]);
        VEX_ASSERT(pStorageProvider, c_Source);
        m_StoreProviders[pDevices[i].DeviceID] = pStorageProvider;
        // A device that is already dead at construction aborts instead of producing a store.
        VEX_ASSERT(e_State_Dead != pStorageProvider->GetState(), c_Source);
    }
}

void CDataStore::_PlaceObjects(ConstPointer_T DataObjectsTable)
{
    std::map<DeviceID_T, uint64_t> AvailablePersistantSize;
    std::map<DeviceID_T, uint64_t> RequiredPersistantSize;
    for (auto& Entry : m_StoreProviders)
    {
        AvailablePersistantSize[Entry.first] = Entry.second->GetSize(e_Storage_Protected);
        RequiredPersistantSize[Entry.first] = 0;
    }

    const auto* pRows = static_cast<const DataObject_T*>(DataObjectsTable.pBuffer);
    for (size_t i = 0; i < DataObjectsTable.BufferSizeBytes / sizeof(DataObject_T); ++i)
    {
        // Offsets are written into this copy, never into the caller's table.
        auto Iter = m_Objects.insert(m_Objects.end(), pRows[i]);
        // Computed in 64 bits so the product cannot wrap: 65536 elements of 65536 bytes is 2^32,
        // which would be 0 in 32 bits.
        const uint64_t SizeBytes = uint64_t(Iter->ElementSizeBytes) * Iter->NumElements;
        switch (Iter->ObjectLocation.Storage)
        {
        case e_Storage_NonPersistent:
            // Volatile objects are packed back to back in table order, overwriting any Location in
            // the row: rows of 8 and 16 bytes get offsets 0 and 8 and leave a total of 24.
            Iter->ObjectLocation.Location = static_cast<uint32_t>(m_NonPersistentSizeBytes);
            m_NonPersistentSizeBytes += static_cast<size_t>(SizeBytes);
            break;
        case e_Storage_Protected:
            // A protected object whose device has no provider keeps its Location and takes no
            // space; Read and Write for it then fail.
            if (RequiredPersistantSize.count(Iter->ObjectLocation.DeviceID))
            {
                uint64_t& Required = RequiredPersistantSize[Iter->ObjectLocation.DeviceID];
                Iter->ObjectLocation.Location = static_cast<uint32_t>(Required);
                Required += SizeBytes;
            }
            break;
        case e_Storage_Unprotected:
            // Unprotected objects keep their fixed Location, so asking for automatic placement
            // aborts.
            VEX_ASSERT(Iter->ObjectLocation.Location != c_StorageLocation_Automatic, c_Source);
            break;
        default: VexAssertFailed("0 == \"Invalid Location Type\"", c_Source, __LINE__);
        }
    }

    // Checked after all rows, so each device's whole packed total must fit its protected region.
    for (auto Iter = m_StoreProviders.begin(); Iter != m_StoreProviders.end(); ++Iter)
        VEX_ASSERT(RequiredPersistantSize[Iter->first] <= AvailablePersistantSize[Iter->first], c_Source);
}

bool CDataStore::_NeedsDefaults(IStoreProvider* pProvider) const
{
    // Blank or corrupt storage, or data written under another version or object table, all call
    // for defaults.
    return pProvider->GetState() == e_State_Invalid || pProvider->GetVersion() != m_Version ||
           pProvider->GetObjectTableCRC() != m_ObjectTableCRC;
}

void CDataStore::_WriteDefaults(bool bOnlyWhereNeeded)
{
    // Decided for every provider before the first default is written, since
    // writing one changes the provider's state.
    std::set<IStoreProvider*> NeedDefaults;
    // RestoreDefaults passes false, which selects every provider.
    for (auto& Entry : m_StoreProviders)
        if (!bOnlyWhereNeeded || _NeedsDefaults(Entry.second))
            NeedDefaults.insert(Entry.second);

    const auto* pRows = static_cast<const Default_T*>(m_Defaults.pBuffer);
    for (size_t i = 0; i < m_Defaults.BufferSizeBytes / sizeof(Default_T); ++i)
    {
        // Rows for unknown ids or for unselected providers are skipped; the provider's write
        // result is ignored.
        const DataObject_T* pObject = _FindObject(pRows[i].ObjectID);
        if (!pObject)
            continue;
        IStoreProvider* pProvider = _FindProvider(pObject->ObjectLocation.DeviceID);
        if (!pProvider || !NeedDefaults.count(pProvider))
            continue;
        pProvider->Write(*pObject, pRows[i].pData, pRows[i].SizeBytes, pRows[i].Index, nullptr);
    }
}

const DataObject_T* CDataStore::_FindObject(uint32_t ObjectID) const
{
    // Linear search in table order; with duplicate ids the first row wins.
    for (const DataObject_T& Object : m_Objects)
        if (Object.ObjectID == ObjectID)
            return &Object;
    return nullptr;
}

CDataStore::IStoreProvider* CDataStore::_FindProvider(DeviceID_T DeviceID) const
{
    const auto Found = m_StoreProviders.find(DeviceID);
    return Found == m_StoreProviders.end() ? nullptr : Found->second;
}

Result_T CDataStore::Write(uint32_t ObjectID, const void* pData, size_t SizeBytes, uint32_t Index)
{
    const DataObject_T* pObject = _FindObject(ObjectID);
    // Size, index and bounds checks are left to the provider.
    if (!pObject || !pData)
        return e_Result_Failure;
    IStoreProvider* pProvider = _FindProvider(pObject->ObjectLocation.DeviceID);
    if (!pProvider)
        return e_Result_Failure;
    return pProvider->Write(*pObject, pData, SizeBytes, Index, nullptr);
}

Result_T CDataStore::Read(uint32_t ObjectID, void* pBuffer, size_t BufferSizeBytes, uint32_t Index)
{
    if (!pBuffer)
        return e_Result_Failure;
    // Unlike Write, a matching row with too small a buffer or an out-of-range index is skipped and
    // the search continues to later rows with the same id.
    for (const DataObject_T& Object : m_Objects)
    {
        if (Object.ObjectID != ObjectID || BufferSizeBytes < Object.ElementSizeBytes || Index >= Object.NumElements)
            continue;
        IStoreProvider* pProvider = _FindProvider(Object.ObjectLocation.DeviceID);
        if (!pProvider)
            return e_Result_Failure;
        return pProvider->Read(Object, pBuffer, BufferSizeBytes, Index);
    }
    return e_Result_Failure;
}

Result_T CDataStore::Process()
{
    m_bProcessing = true;
    Result_T Result = e_Result_Success;
    // Every provider is processed even after one fails; any failure makes the result failure.
    for (auto& Entry : m_StoreProviders)
        if (Entry.second->Process() != e_Result_Success)
            Result = e_Result_Failure;
    m_bProcessing = false;
    return Result;
}

Result_T CDataStore::RestoreDefaults()
{
    // Rewrites defaults on every provider whatever its state, always reporting success.
    _WriteDefaults(false);
    return e_Result_Success;
}

State_T CDataStore::GetState()
{
    State_T State = e_State_Valid;
    for (auto& Entry : m_StoreProviders)
    {
        const State_T ProviderState = Entry.second->GetState();
        // Combined in map order: dirty then invalid then valid gives invalid, while an
        // uninitialised state, once taken, is never replaced.
        if (State == e_State_Valid)
            State = ProviderState;
        else if (State == e_State_Dirty && ProviderState != e_State_Valid)
            State = ProviderState;
        else if (State == e_State_Invalid && ProviderState == e_State_Dead)
            State = e_State_Dead;
    }
    // Busy is reported only when every provider is valid.
    if (State == e_State_Valid && m_bProcessing)
        return e_State_Busy;
    return State;
}

size_t CDataStore::GetObjectSize(uint32_t ObjectID)
{
    const DataObject_T* pObject = _FindObject(ObjectID);
    // Element size, not the whole object; 0 for an unknown id.
    return pObject ? pObject->ElementSizeBytes : 0;
}

uint32_t CDataStore::GetObjectCount(uint32_t ObjectID)
{
    const DataObject_T* pObject = _FindObject(ObjectID);
    return pObject ? pObject->NumElements : 0;
}
} // namespace DataStore
