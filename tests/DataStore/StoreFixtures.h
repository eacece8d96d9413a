/*
 * Shared figures and helpers for store tests: the device layout constants, a table of manager
 * objects and defaults, and a builder that creates a store through CreateIDataStore. Checks on a
 * raw device image are also provided. Tables are handed to the store as a pointer and byte count
 * through View. MakeStore wraps creation in stdout capture so the store's load messages can be
 * inspected. CopyAt and CopyIsValid slice one copy out of an image and check its trailing CRC.
 */
#ifndef TESTS_DATASTORE_STOREFIXTURES_H
#define TESTS_DATASTORE_STOREFIXTURES_H

#include "Crc16.h"
#include "IDataStore.h"
#include "INVMDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Tables and helpers shared by the store tests. The device figures are the
// manager's: 8192 bytes, 256 unprotected, so each protected copy is 3968 bytes
// with 3962 bytes of data.
namespace StoreFixtures
{
using namespace DataStore;

constexpr DeviceID_T c_Device = 0x20000000;
constexpr uint32_t c_DeviceBytes = 8192;
constexpr uint32_t c_UnprotectedBytes = 256;
// Half of 8192 minus 256, and c_DataBytes is 6 bytes less.
constexpr uint32_t c_CopyBytes = 3968;
constexpr uint32_t c_DataBytes = 3962;
constexpr uint32_t c_MainOffset = 256;
// The backup copy directly follows the main one: 256 plus 3968.
constexpr uint32_t c_BackupOffset = 4224;

inline DataObject_T Unprotected(uint32_t ObjectID, uint32_t SizeBytes, uint32_t Location)
{
    return {ObjectID, SizeBytes, 1, {e_Storage_Unprotected, c_Device, Location}};
}

// Protected objects default to an automatic location.
inline DataObject_T Protected(uint32_t ObjectID, uint32_t SizeBytes, uint32_t Count = 1,
                              uint32_t Location = c_StorageLocation_Automatic)
{
    return {ObjectID, SizeBytes, Count, {e_Storage_Protected, c_Device, Location}};
}

inline DataObject_T Volatile(uint32_t ObjectID, uint32_t SizeBytes)
{
    return {ObjectID, SizeBytes, 1, {e_Storage_NonPersistent, c_DeviceID_NonPersistent, c_StorageLocation_Automatic}};
}

// Built once on first use; the returned reference stays valid for the whole program.
inline const std::vector<DataObject_T>& ManagerObjects()
{
    static const std::vector<DataObject_T> Objects = {
        Unprotected(0x28000001, 1, 0x01),  Unprotected(0x28000002, 1, 0x02),  Unprotected(0x28000003, 1, 0x03),
        Unprotected(0x28000004, 1, 0x04),  Unprotected(0x28000005, 1, 0x08),  Unprotected(0x28000006, 1, 0x09),
        Unprotected(0x28000007, 1, 0x0A),  Unprotected(0x28000008, 8, 0x10),  Unprotected(0x28000009, 8, 0x20),
        Unprotected(0x28000010, 8, 0x30),  Unprotected(0x2800000A, 16, 0x40), Unprotected(0x2800000B, 16, 0x50),
        Unprotected(0x2800000C, 16, 0x60), Unprotected(0x2800000D, 6, 0x70),  Unprotected(0x2800000E, 6, 0x76),
        Unprotected(0x2800000F, 8, 0x7C),  Unprotected(0x28000011, 8, 0x84),  Unprotected(0x28000064, 4, 0xF0),
        Protected(0x20000001, 1),          Protected(0x20000002, 1),          Volatile(0x10000001, 1),
        Volatile(0x10000002, 1),           Volatile(0x10000003, 144),
    };
    return Objects;
}

inline const std::vector<Default_T>& ManagerDefaults()
{
    // Statics, so the pointers stored in Defaults stay valid after this function returns.
    static const uint8_t Six = 6;
    static const uint8_t One = 1;
    static const std::vector<Default_T> Defaults = {{0x20000001, 0, &Six, 1}, {0x20000002, 0, &One, 1}};
    return Defaults;
}

template <class Row>
ConstPointer_T View(const std::vector<Row>& Rows)
{
    // The byte count is rows times sizeof(Row), so the receiver sees the whole vector as raw
    // bytes.
    return {Rows.data(), Rows.size() * sizeof(Row)};
}

// Builds a store on Device with the manager's device figures. The lines the
// store prints go to *pOutput when given, else they are dropped.
inline std::unique_ptr<IDataStore> MakeStore(INVMDevice& Device, const std::vector<DataObject_T>& Objects,
                                             const std::vector<Default_T>& Defaults, uint16_t Version = 1,
                                             std::string* pOutput = nullptr)
{
    const std::vector<NVMDevice_T> Devices = {{c_Device, &Device, c_DeviceBytes, c_UnprotectedBytes}};
    // Capture must start before creation so the lines printed while the store loads are caught;
    // these capture calls are gtest internals.
    testing::internal::CaptureStdout();
    std::unique_ptr<IDataStore> Store(CreateIDataStore(Version, View(Objects), View(Devices), View(Defaults)));
    const std::string Output = testing::internal::GetCapturedStdout();
    if (pOutput)
        *pOutput = Output;
    return Store;
}

inline std::vector<uint8_t> CopyAt(const std::vector<uint8_t>& Image, uint32_t Offset)
{
    return std::vector<uint8_t>(Image.begin() + Offset, Image.begin() + Offset + c_CopyBytes);
}

inline bool CopyIsValid(const std::vector<uint8_t>& Image, uint32_t Offset)
{
    const uint8_t* p = &Image[Offset];
    // The CRC covers the first 3966 bytes and is stored big-endian in the last two bytes of the
    // copy.
    return Crc16(p, c_CopyBytes - 2) == ((p[c_CopyBytes - 2] << 8) | p[c_CopyBytes - 1]);
}

inline std::vector<uint8_t> ReadElement(IDataStore& Store, uint32_t ObjectID, uint32_t Index = 0)
{
    // The buffer is sized from the store's own object size, and a failed read reports the id in
    // hex.
    std::vector<uint8_t> Bytes(Store.GetObjectSize(ObjectID));
    EXPECT_EQ(Store.Read(ObjectID, Bytes.data(), Bytes.size(), Index), e_Result_Success) << std::hex << ObjectID;
    return Bytes;
}
} // namespace StoreFixtures

#endif
