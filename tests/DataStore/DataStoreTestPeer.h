#ifndef TESTS_DATASTORE_DATASTORETESTPEER_H
#define TESTS_DATASTORE_DATASTORETESTPEER_H

#include "StoreProvider.h"

namespace DataStore
{
// Reaches the providers of a store, so that tests can give it providers of
// their own or look at the ones it built.
class CDataStoreTestPeer
{
public:
    // The store takes ownership of pProvider.
    static void AddProvider(CDataStore& Store, DeviceID_T DeviceID, CDataStore::IStoreProvider* pProvider)
    {
        Store.m_StoreProviders[DeviceID] = pProvider;
    }

    static CDataStore::IStoreProvider* Provider(CDataStore& Store, DeviceID_T DeviceID)
    {
        const auto Found = Store.m_StoreProviders.find(DeviceID);
        return Found == Store.m_StoreProviders.end() ? nullptr : Found->second;
    }
};
} // namespace DataStore

#endif
