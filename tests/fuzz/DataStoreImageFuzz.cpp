// The manager's data store started on a device image: loaded, repaired or
// initialised, then every object read and the changes written back.
#include "FuzzInput.h"
#include "IDataStore.h"
#include "ManagerDataStore.h"
#include "MemoryNVMDevice.h"

#include <algorithm>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size)
{
    using namespace ManagerDataStore;
    CMemoryNVMDevice Device(c_NVMDeviceSizeBytes);
    Device.Write(0, pData, std::min<size_t>(Size, c_NVMDeviceSizeBytes));

    const DataStore::NVMDevice_T Table = {c_NVMDeviceID, &Device, c_NVMDeviceSizeBytes, c_UnprotectedSizeBytes};
    std::unique_ptr<DataStore::IDataStore> pStore(
        DataStore::CreateIDataStore(c_DataStoreVersion, ObjectTable(), {&Table, sizeof Table}, DefaultsTable()));
    if (!pStore)
        return 0;
    for (const DataStore::DataObject_T& Object : c_Objects)
    {
        std::vector<uint8_t> Buffer(Object.ElementSizeBytes);
        for (uint32_t Index = 0; Index < Object.NumElements; ++Index)
            pStore->Read(Object.ObjectID, Buffer.data(), Buffer.size(), Index);
    }
    const uint8_t Serial[c_SerialNumberBytes] = {'0', '3', '5', '1', '2', '3', '4', '5'};
    pStore->Write(c_Object_TLASerial, Serial, sizeof Serial, 0);
    // Each turn writes a part of the changes; a few turns finish them.
    for (int i = 0; i < 16 && pStore->GetState() == DataStore::e_State_Dirty; ++i)
        pStore->Process();
    return 0;
}
