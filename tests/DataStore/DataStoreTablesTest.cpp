/*
 * Tests how the data store builds its layout from the object, device and default tables. The cases
 * cover the byte image it lays out on a blank device, the assertions that stop construction on
 * malformed tables or an unreadable device, the packing of protected objects in table order, the
 * sizing of the non-persistent area, and a protected object whose device has no row. Helpers from
 * NVMImage build each store over a fake NVM device that records its image, reads and writes.
 */
#include "DataStoreTestPeer.h"
#include "NVMImage.h"

#include <gtest/gtest.h>

using namespace NVMImage;

namespace
{
// The store's assertion messages name this source path, so the death tests match against it.
const char* const c_Source = "src/Common/DataStore/DataStore";

TEST(DataStoreTablesTest, BlankStartWithTheManagerTablesLaysOutBothCopiesByteExact)
{
    CFakeNVMDevice Device(c_DeviceBytes);
    std::string Output;
    auto Store = MakeStore(Device, ManagerObjects(), ManagerDefaults(), 1, &Output);

    // The main copy is erased to 0xFF with the header bytes at its start; its last two bytes hold,
    // high byte first, the CRC of all the bytes before them.
    std::vector<uint8_t> Copy(c_CopyBytes, 0xFF);
    const uint8_t Head[] = {0x00, 0x01, 0xA5, 0x9F, 6, 1}; // version 1, table CRC, the two defaults
    std::copy(std::begin(Head), std::end(Head), Copy.begin());
    const uint16_t Crc = Crc16(Copy.data(), c_CopyBytes - 2);
    Copy[c_CopyBytes - 2] = static_cast<uint8_t>(Crc >> 8);
    Copy[c_CopyBytes - 1] = static_cast<uint8_t>(Crc & 0xFF);
    // The expected image keeps the unprotected area erased, then holds the main copy and then an
    // identical backup.
    std::vector<uint8_t> Expected(c_UnprotectedBytes, 0xFF);
    Expected.insert(Expected.end(), Copy.begin(), Copy.end());
    Expected.insert(Expected.end(), Copy.begin(), Copy.end());
    EXPECT_EQ(Device.Image, Expected);

    // Each copy is written once, 3968 bytes each: the main at 256 and the backup at 4224 = 256 +
    // 3968.
    EXPECT_EQ(WritesSince(Device), (std::vector<Write_t>{{256, 3968}, {4224, 3968}}));
    EXPECT_EQ(Store->GetState(), e_State_Valid);
    EXPECT_EQ(Output, "CNVMStore::_InitialiseCache() m_MainStoreState = e_State_Invalid\n"
                      "NVMStore Main State: 0x00000003\n");
}

TEST(DataStoreTablesTest, TableSizesThatAreNotWholeRowsAreRejectedBeforeAnythingIsBuilt)
{
    CFakeNVMDevice Device(c_DeviceBytes);
    const std::vector<NVMDevice_T> Devices = {{c_Device, &Device, c_DeviceBytes, c_UnprotectedBytes}};
    const ConstPointer_T Objects = View(ManagerObjects());
    const ConstPointer_T Defaults = View(ManagerDefaults());
    const ConstPointer_T DeviceRows = View(Devices);
    // Short drops one byte from a table's size, so the table no longer holds a whole number of
    // rows.
    const auto Short = [](ConstPointer_T Table) { return ConstPointer_T{Table.pBuffer, Table.BufferSizeBytes - 1}; };
    // Each table is cut in turn while the other two stay whole, so each size assertion is reached
    // on its own.
    EXPECT_DEATH(
        CreateIDataStore(1, Short(Objects), DeviceRows, Defaults),
        "DataStore:[0-9]+: Assertion `\\(DataObjectsTable.BufferSizeBytes % sizeof\\(DataObject_T\\)\\) == 0'");
    EXPECT_DEATH(CreateIDataStore(1, Objects, Short(DeviceRows), Defaults),
                 "NVMDeviceTable.BufferSizeBytes % sizeof\\(NVMDevice_T\\)");
    EXPECT_DEATH(CreateIDataStore(1, Objects, DeviceRows, Short(Defaults)),
                 "Defaults.BufferSizeBytes % sizeof\\(Default_T\\)");
    EXPECT_EQ(Device.Reads, 0u);
    EXPECT_EQ(sizeof(DataObject_T), 24u);
}

TEST(DataStoreTablesTest, ObjectsArePackedInTableOrderWhateverLocationTheTableGives)
{
    CFakeNVMDevice Device(c_DeviceBytes);
    // Protected(id, size, count, location): the table gives locations of 100 and 7 and a
    // non-persistent location of 40, yet the test expects objects packed one after another in
    // table order.
    const std::vector<DataObject_T> Objects = {
        Protected(0x20000001, 1, 1, 100),
        Protected(0x20000002, 1, 1, 7),
        {0x10000001, 1, 1, {e_Storage_NonPersistent, c_DeviceID_NonPersistent, 40}},
        Volatile(0x10000002, 1),
        Volatile(0x10000003, 144),
        Protected(0x20000003, 2, 3)};
    auto Store = MakeStore(Device, Objects, {});
    const uint8_t A = 0xA1;
    const uint8_t B = 0xB2;
    const uint8_t C[2] = {0xC3, 0xC4};
    ASSERT_EQ(Store->Write(0x20000001, &A, 1, 0), e_Result_Success);
    ASSERT_EQ(Store->Write(0x20000002, &B, 1, 0), e_Result_Success);
    ASSERT_EQ(Store->Write(0x20000003, C, 2, 2), e_Result_Success);
    Store->Process();
    // The data area starts 4 bytes into the copy, after the header. A and B take bytes 0 and 1,
    // the 2-byte by 3 object starts at 2, and its element 2 lies at 2 + 2 × 2 = 6.
    const uint32_t Data = c_MainOffset + 4;
    EXPECT_EQ(Device.Image[Data + 0], A);
    EXPECT_EQ(Device.Image[Data + 1], B);
    EXPECT_EQ(Device.Image[Data + 2 + 4], C[0]);
    EXPECT_EQ(Device.Image[Data + 2 + 5], C[1]);

    auto* pStore = static_cast<CDataStore*>(Store.get());
    CDataStore::IStoreProvider* pRAM = CDataStoreTestPeer::Provider(*pStore, c_DeviceID_NonPersistent);
    ASSERT_NE(pRAM, nullptr);
    // The non-persistent area is the sum of its objects' sizes, 1 + 1 + 144 = 146, whatever
    // location was given.
    EXPECT_EQ(pRAM->GetSize(e_Storage_NonPersistent), 146u);
    const std::vector<uint8_t> Big(144, 0x5A);
    ASSERT_EQ(Store->Write(0x10000003, Big.data(), Big.size(), 0), e_Result_Success);
    const uint8_t One = 1;
    ASSERT_EQ(Store->Write(0x10000001, &One, 1, 0), e_Result_Success);
    EXPECT_EQ(ReadElement(*Store, 0x10000001), std::vector<uint8_t>{1});
    // 0x10000002 is never written and still reads 0xFF, so the 144-byte write to its neighbour did
    // not overlap it.
    EXPECT_EQ(ReadElement(*Store, 0x10000002), std::vector<uint8_t>{0xFF});
    EXPECT_EQ(ReadElement(*Store, 0x10000003), Big);
}

TEST(DataStoreTablesTest, ProtectedObjectOfAnUnknownDeviceIsNeitherPlacedNorReachable)
{
    CFakeNVMDevice Device(c_DeviceBytes);
    // The first object names device 0x30000000, which has no row, so it gets no place and reads
    // and writes of it fail. The next protected object still lands at the start of the data area.
    const std::vector<DataObject_T> Objects = {{0x20000009, 1, 1, {e_Storage_Protected, 0x30000000, 0xFFFFFFFF}},
                                               Protected(0x20000001, 1)};
    auto Store = MakeStore(Device, Objects, {});
    const uint8_t Byte = 0x42;
    uint8_t Buffer = 0;
    EXPECT_EQ(Store->Write(0x20000009, &Byte, 1, 0), e_Result_Failure);
    EXPECT_EQ(Store->Read(0x20000009, &Buffer, 1, 0), e_Result_Failure);
    EXPECT_EQ(Store->Write(0x20000001, &Byte, 1, 0), e_Result_Success);
    Store->Process();
    EXPECT_EQ(Device.Image[c_MainOffset + 4], Byte);
}

TEST(DataStoreTablesTest, BrokenTablesAndDeadDevicesStopConstruction)
{
    struct Case
    {
        const char* Name;
        std::vector<DataObject_T> Objects;
        std::set<size_t> FailReads;
        const char* Message;
    };
    // Each case must die on the named assertion from the store source. The object-table cases
    // cover an automatic location for an unprotected object, an unknown storage type (3), and
    // protected objects one byte larger than the data area.
    const std::vector<Case> Cases = {
        {"unprotected object without a place",
         {Unprotected(0x28000001, 1, c_StorageLocation_Automatic)},
         {},
         "Iter->ObjectLocation.Location != c_StorageLocation_Automatic"},
        {"unknown storage type", {{0x28000001, 1, 1, {3, c_Device, 0}}}, {}, "0 == \"Invalid Location Type\""},
        {"protected objects larger than the data area",
         {Protected(0x20000001, c_DataBytes - 1), Protected(0x20000002, 2)},
         {},
         "RequiredPersistantSize\\[Iter->first\\] <= AvailablePersistantSize\\[Iter->first\\]"},
        {"device that cannot be read",
         {Protected(0x20000001, 1)},
         {2},
         "e_State_Dead != pStorageProvider->GetState\\(\\)"},
    };
    for (const Case& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        // The device is built inside the death statement, so its failing reads are set up in the
        // child process that dies.
        EXPECT_DEATH(
            {
                CFakeNVMDevice Device(c_DeviceBytes);
                Device.FailReads = c.FailReads;
                MakeStore(Device, c.Objects, {});
            },
            std::string(c_Source) + ":[0-9]+: Assertion `" + c.Message);
    }
}

TEST(DataStoreTablesTest, ProtectedObjectsThatFillTheDataAreaExactlyAreAccepted)
{
    CFakeNVMDevice Device(c_DeviceBytes);
    // c_DataBytes - 2 plus 2 fills the data area exactly, one byte less than the rejected case
    // above.
    auto Store = MakeStore(Device, {Protected(0x20000001, c_DataBytes - 2), Protected(0x20000002, 2)}, {});
    const uint8_t Tail[2] = {1, 2};
    EXPECT_EQ(Store->Write(0x20000002, Tail, 2, 0), e_Result_Success);
}
} // namespace
