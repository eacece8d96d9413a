/*
 * Sends the same writes, reads and size queries to a store created over an in-memory NVM device
 * and to the fake store built from the same object table, and expects equal results and equal
 * buffers from both. A second test checks that the fake logs each call as text and fails reads of
 * chosen objects while leaving the buffer untouched.
 */
#include "IDataStore.h"
#include "ManagerDataStore.h"
#include "MemoryNVMDevice.h"
#include "fakes/FakeDataStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace ManagerDataStore;

// The fake must answer as the real store does, or tests built on it prove
// nothing: the same calls go to both.
TEST(FakeDataStoreTest, AnswersLikeTheRealStore)
{
    CMemoryNVMDevice Device(c_NVMDeviceSizeBytes);
    // One device row gives the id, the device, its size and its unprotected size; it is passed as
    // a pointer-and-size view.
    const DataStore::NVMDevice_T Row = {c_NVMDeviceID, &Device, c_NVMDeviceSizeBytes, c_UnprotectedSizeBytes};
    std::unique_ptr<DataStore::IDataStore> pReal(
        DataStore::CreateIDataStore(c_DataStoreVersion, ObjectTable(), {&Row, sizeof Row}, DefaultsTable()));
    CFakeDataStore Fake(c_Objects, c_ObjectCount);

    // Sixteen bytes cover the largest write below; the first eight are ASCII digits.
    const uint8_t Bytes[16] = {'1', '2', '3', '4', '5', '6', '7', '8', 9, 10, 11, 12, 13, 14, 15, 16};
    // The cases include exact sizes, one byte short, one byte long, an index past the first
    // element and an id outside the table (0x12345678), so the two stores must agree on failures
    // as well as on successes.
    const struct
    {
        uint32_t ObjectId;
        size_t SizeBytes;
        uint32_t Index;
    } Writes[] = {
        {c_Object_TLASerial, 8, 0}, {c_Object_TLASerial, 7, 0},   {c_Object_TLASerial, 9, 0},
        {c_Object_TLASerial, 8, 1}, {0x12345678, 8, 0},           {c_Object_MACType1, 6, 0},
        {0x2800000A, 16, 0},        {c_Object_LanSettings, 4, 0},
    };
    for (const auto& Write : Writes)
    {
        SCOPED_TRACE(::testing::Message() << std::hex << Write.ObjectId << " size " << Write.SizeBytes);
        EXPECT_EQ(pReal->Write(Write.ObjectId, Bytes, Write.SizeBytes, Write.Index),
                  Fake.Write(Write.ObjectId, Bytes, Write.SizeBytes, Write.Index));
    }

    const struct
    {
        uint32_t ObjectId;
        size_t BufferSizeBytes;
        uint32_t Index;
    } Reads[] = {
        {c_Object_TLASerial, 8, 0}, {c_Object_TLASerial, 16, 0}, {c_Object_TLASerial, 7, 0},
        {c_Object_TLASerial, 8, 1}, {0x12345678, 8, 0},          {c_Object_PSUSerial, 8, 0},
        {c_Object_MACType1, 6, 0},  {0x2800000A, 16, 0},         {c_Object_LanSettings, 8, 0},
    };
    for (const auto& Read : Reads)
    {
        SCOPED_TRACE(::testing::Message() << std::hex << Read.ObjectId << " buffer " << Read.BufferSizeBytes);
        // Both buffers start as 0xAA, so any byte that one store writes and the other leaves alone
        // shows up when they are compared.
        std::vector<uint8_t> RealBuffer(Read.BufferSizeBytes, 0xAA);
        std::vector<uint8_t> FakeBuffer(Read.BufferSizeBytes, 0xAA);
        EXPECT_EQ(pReal->Read(Read.ObjectId, RealBuffer.data(), RealBuffer.size(), Read.Index),
                  Fake.Read(Read.ObjectId, FakeBuffer.data(), FakeBuffer.size(), Read.Index));
        EXPECT_EQ(RealBuffer, FakeBuffer);
    }

    // Size and count are compared for ids in the table and for ids that may not be in it, where
    // both stores must give the same answer.
    for (const uint32_t ObjectId : {c_Object_TLASerial, c_Object_LanSettings, 0x10000003u, 0x12345678u})
    {
        EXPECT_EQ(pReal->GetObjectSize(ObjectId), Fake.GetObjectSize(ObjectId));
        EXPECT_EQ(pReal->GetObjectCount(ObjectId), Fake.GetObjectCount(ObjectId));
    }
}

TEST(FakeDataStoreTest, RecordsCallsAndFailsChosenReads)
{
    CFakeDataStore Fake(c_Objects, c_ObjectCount);
    const uint8_t Erased[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    Fake.RestoreDefaults();
    Fake.Write(c_Object_MACType2, Erased, sizeof Erased, 0);
    Fake.Process();
    Fake.FailReads.insert(c_Object_TLASerial);
    uint8_t Buffer[8] = {};
    // The chosen object's read fails and leaves the zeroed buffer as it was, yet it is still
    // logged in Events.
    EXPECT_EQ(DataStore::e_Result_Failure, Fake.Read(c_Object_TLASerial, Buffer, sizeof Buffer, 0));
    EXPECT_EQ(std::vector<uint8_t>(8, 0), std::vector<uint8_t>(Buffer, Buffer + 8));
    // Each event is a plain name or a call with its hex id and its index in brackets; a write also
    // carries its bytes in hex.
    EXPECT_EQ(std::vector<std::string>(
                  {"RestoreDefaults", "Write 0x2800000e[0] ffffffffffff", "Process", "Read 0x28000009[0]"}),
              Fake.Events);
}
