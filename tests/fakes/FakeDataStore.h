#ifndef TESTS_FAKES_FAKEDATASTORE_H
#define TESTS_FAKES_FAKEDATASTORE_H

#include "IDataStore.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

// A data store in byte vectors, built from an object table: every object
// starts erased (0xFF bytes, as a never-written object reads). Read and Write
// apply the real store's rules (known id, Write of exactly the element size,
// Read into a buffer of at least that size, index below the count) and
// answer e_Result_Failure otherwise. Process and RestoreDefaults change
// nothing but are counted.
//
// Every call goes into Events in order, e.g. "Read 0x28000009[0]",
// "Write 0x2800000f[0] ffffffffffffffff", "Process", "RestoreDefaults".
// FailReads holds object ids whose reads give e_Result_Failure and leave the
// buffer untouched.
class CFakeDataStore : public DataStore::IDataStore
{
public:
    CFakeDataStore(const DataStore::DataObject_T* pObjects, size_t Count)
    {
        for (size_t i = 0; i < Count; ++i)
        {
            Sizes[pObjects[i].ObjectID] = {pObjects[i].ElementSizeBytes, pObjects[i].NumElements};
            Objects[pObjects[i].ObjectID].assign(size_t(pObjects[i].ElementSizeBytes) * pObjects[i].NumElements, 0xFF);
        }
    }

    DataStore::Result_T Write(uint32_t ObjectID, const void* pData, size_t SizeBytes, uint32_t Index) override
    {
        const auto* pBytes = static_cast<const uint8_t*>(pData);
        Events.push_back(_Name("Write", ObjectID, Index) + " " + Hex(pBytes, SizeBytes));
        const auto Size = Sizes.find(ObjectID);
        if (Size == Sizes.end() || pData == nullptr || SizeBytes != Size->second.first || Index >= Size->second.second)
            return DataStore::e_Result_Failure;
        if (SizeBytes > 0)
            std::memcpy(&Objects[ObjectID][Index * SizeBytes], pData, SizeBytes);
        return DataStore::e_Result_Success;
    }

    DataStore::Result_T Read(uint32_t ObjectID, void* pBuffer, size_t BufferSizeBytes, uint32_t Index) override
    {
        Events.push_back(_Name("Read", ObjectID, Index));
        const auto Size = Sizes.find(ObjectID);
        if (Size == Sizes.end() || pBuffer == nullptr || BufferSizeBytes < Size->second.first ||
            Index >= Size->second.second || FailReads.count(ObjectID))
            return DataStore::e_Result_Failure;
        if (Size->second.first > 0)
            std::memcpy(pBuffer, &Objects[ObjectID][Index * Size->second.first], Size->second.first);
        return DataStore::e_Result_Success;
    }

    DataStore::Result_T Process() override
    {
        Events.push_back("Process");
        return DataStore::e_Result_Success;
    }

    DataStore::Result_T RestoreDefaults() override
    {
        Events.push_back("RestoreDefaults");
        return DataStore::e_Result_Success;
    }

    DataStore::State_T GetState() override { return DataStore::e_State_Valid; }

    size_t GetObjectSize(uint32_t ObjectID) override
    {
        const auto Size = Sizes.find(ObjectID);
        return Size == Sizes.end() ? 0 : Size->second.first;
    }

    uint32_t GetObjectCount(uint32_t ObjectID) override
    {
        const auto Size = Sizes.find(ObjectID);
        return Size == Sizes.end() ? 0 : Size->second.second;
    }

    // Element 0 of ObjectID set to the characters of Text, without
    // terminator; the object must exist and be exactly that size.
    void SetText(uint32_t ObjectID, const std::string& Text) { Objects.at(ObjectID).assign(Text.begin(), Text.end()); }

    std::string Text(uint32_t ObjectID) const
    {
        const std::vector<uint8_t>& Bytes = Objects.at(ObjectID);
        return std::string(Bytes.begin(), Bytes.end());
    }

    static std::string Hex(const uint8_t* pBytes, size_t SizeBytes)
    {
        std::string Text;
        char Pair[3];
        for (size_t i = 0; i < SizeBytes; ++i)
        {
            std::snprintf(Pair, sizeof Pair, "%02x", static_cast<unsigned>(pBytes[i]));
            Text += Pair;
        }
        return Text;
    }

    std::map<uint32_t, std::vector<uint8_t>> Objects;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> Sizes; // element size, element count
    std::vector<std::string> Events;
    std::set<uint32_t> FailReads;

private:
    static std::string _Name(const char* Operation, uint32_t ObjectID, uint32_t Index)
    {
        char Text[48];
        std::snprintf(Text, sizeof Text, "%s 0x%08x[%u]", Operation, static_cast<unsigned>(ObjectID),
                      static_cast<unsigned>(Index));
        return Text;
    }
};

#endif
