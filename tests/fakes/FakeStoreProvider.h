#ifndef TESTS_FAKES_FAKESTOREPROVIDER_H
#define TESTS_FAKES_FAKESTOREPROVIDER_H

#include "StoreProvider.h"

#include <functional>
#include <string>
#include <vector>

// A store provider with a state and a Process result set by the test. Each
// Process call appends Name to *pLog (when set) and runs OnProcess (when
// set). Reads and writes are refused: the tests that use it look at how the
// core drives its providers, not at object bytes.
class CFakeStoreProvider : public DataStore::CDataStore::IStoreProvider
{
public:
    CFakeStoreProvider(std::string ProviderName, DataStore::State_T ProviderState)
        : Name(std::move(ProviderName)), State(ProviderState)
    {
    }

    DataStore::Result_T Write(const DataStore::DataObject_T&, const void*, size_t, uint32_t, uint32_t*) override
    {
        return DataStore::e_Result_Failure;
    }
    DataStore::Result_T Read(const DataStore::DataObject_T&, void*, size_t, uint32_t) override
    {
        return DataStore::e_Result_Failure;
    }
    size_t GetSize(uint32_t) override { return 0; }
    DataStore::State_T GetState() override { return State; }
    DataStore::Result_T Process() override
    {
        if (pLog)
            pLog->push_back(Name);
        if (OnProcess)
            OnProcess();
        return ProcessResult;
    }
    uint16_t GetVersion() override { return 0; }
    uint16_t GetObjectTableCRC() override { return 0; }
    void SetVersion(uint16_t) override {}
    void SetObjectTableCRC(uint16_t) override {}

    std::string Name;
    DataStore::State_T State;
    DataStore::Result_T ProcessResult = DataStore::e_Result_Success;
    std::vector<std::string>* pLog = nullptr;
    std::function<void()> OnProcess;
};

#endif
