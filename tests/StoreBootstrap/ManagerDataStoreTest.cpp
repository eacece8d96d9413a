/*
 * Pins down the manager's object table c_Objects and the tables built on it. One test serialises
 * each row's six fields big-endian and checks their CRC-16 against 0xA59F. Another checks that IDs
 * are unique and every row has one element. It also checks that unprotected objects fit in
 * c_UnprotectedSizeBytes without sharing a byte, and that non-persistent objects total 146 bytes.
 * The rest check that carried-over and default objects name table rows, and that c_ManagerObjects
 * mirrors c_Objects row for row, with names on exactly six known objects.
 */
#include "Crc16.h"
#include "ManagerDataStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

using namespace ManagerDataStore;

TEST(ManagerDataStoreTest, ObjectTableChecksumIsA59F)
{
    // Every row as its six fields, each 4 bytes big-endian: a changed row
    // would make every unit in the field write its defaults again.
    std::vector<uint8_t> Bytes;
    for (const DataStore::DataObject_T& Row : c_Objects)
        for (const uint32_t Field : {Row.ObjectID, Row.ElementSizeBytes, Row.NumElements, Row.ObjectLocation.Storage,
                                     Row.ObjectLocation.DeviceID, Row.ObjectLocation.Location})
            for (const int Shift : {24, 16, 8, 0})
                Bytes.push_back(static_cast<uint8_t>(Field >> Shift));
    // 23 rows times 6 fields times 4 bytes gives 552 bytes, so a changed row count fails here
    // before the CRC is compared.
    ASSERT_EQ(23u * 24u, Bytes.size());
    EXPECT_EQ(0xA59F, Crc16(Bytes.data(), Bytes.size()));
}

TEST(ManagerDataStoreTest, UnprotectedObjectsFitTheRegionWithoutOverlap)
{
    // One flag per byte of the unprotected region; a second object claiming a byte trips the
    // EXPECT_FALSE below.
    std::vector<bool> Used(c_UnprotectedSizeBytes, false);
    size_t VolatileBytes = 0;
    std::set<uint32_t> Ids;
    for (const DataStore::DataObject_T& Row : c_Objects)
    {
        SCOPED_TRACE(::testing::Message() << std::hex << Row.ObjectID);
        EXPECT_TRUE(Ids.insert(Row.ObjectID).second);
        EXPECT_EQ(1u, Row.NumElements);
        if (Row.ObjectLocation.Storage == DataStore::e_Storage_NonPersistent)
            VolatileBytes += Row.ElementSizeBytes;
        if (Row.ObjectLocation.Storage != DataStore::e_Storage_Unprotected)
            continue;
        // ASSERT rather than EXPECT, because an object ending past the region would index Used out
        // of range in the loop below.
        ASSERT_LE(Row.ObjectLocation.Location + Row.ElementSizeBytes, c_UnprotectedSizeBytes);
        for (uint32_t i = 0; i < Row.ElementSizeBytes; ++i)
        {
            EXPECT_FALSE(Used[Row.ObjectLocation.Location + i]);
            Used[Row.ObjectLocation.Location + i] = true;
        }
    }
    EXPECT_EQ(146u, VolatileBytes);
}

TEST(ManagerDataStoreTest, CarriedOverAndDefaultObjectsAreInTheTable)
{
    std::set<uint32_t> Ids;
    for (const DataStore::DataObject_T& Row : c_Objects)
        Ids.insert(Row.ObjectID);
    for (const uint32_t ObjectId : c_CarryOverObjects)
        EXPECT_EQ(1u, Ids.count(ObjectId)) << std::hex << ObjectId;
    for (const DataStore::Default_T& Row : c_Defaults)
        EXPECT_EQ(1u, Ids.count(Row.ObjectID)) << std::hex << Row.ObjectID;
}

TEST(ManagerDataStoreTest, NamedObjectsAreTheManagersOwnAndNoOthers)
{
    const struct
    {
        const char* pName;
        uint32_t ObjectId;
        uint32_t SizeBytes;
    } Named[] = {
        {"serial1", 0x28000008, 8}, {"tla-serial", 0x28000009, 8}, {"psu-serial", 0x2800000F, 8},
        {"mac1", 0x2800000D, 6},    {"mac2", 0x2800000E, 6},       {"lan", 0x28000011, 8},
    };
    size_t NamedRows = 0;
    // Walks by index so each manager row can be compared byte for byte with the c_Objects row at
    // the same position.
    for (size_t i = 0; i < c_ObjectCount; ++i)
    {
        const ManagerObject_T& Row = c_ManagerObjects[i];
        SCOPED_TRACE(::testing::Message() << std::hex << Row.Object.ObjectID);
        // The store sees the very same rows, in the same order.
        EXPECT_EQ(0, std::memcmp(&Row.Object, &c_Objects[i], sizeof Row.Object));
        if (Row.pName == nullptr)
            continue;
        ++NamedRows;
        const auto* pExpected = std::find_if(std::begin(Named), std::end(Named),
                                             [&](const auto& Entry) { return Entry.ObjectId == Row.Object.ObjectID; });
        // A named row whose ID is not in Named fails here; the count after the loop catches a
        // Named entry whose row has no name.
        ASSERT_NE(std::end(Named), pExpected);
        EXPECT_STREQ(pExpected->pName, Row.pName);
        EXPECT_EQ(pExpected->SizeBytes, Row.Object.ElementSizeBytes);
    }
    EXPECT_EQ(std::size(Named), NamedRows);
}
