#ifndef T6CTL_STOREOBJECTS_H
#define T6CTL_STOREOBJECTS_H

#include <cstdint>
#include <string>
#include <vector>

namespace T6Ctl
{
// One object of the module's data store, as the manager's object table has
// it, with the name the tool knows it by (empty for objects the manager
// gives no meaning).
struct StoreObject_t
{
    uint32_t ObjectId = 0;
    uint32_t ElementSize = 0;
    uint32_t Elements = 0;
    std::string Name;
};

// Every object of the manager's table, in table order.
const std::vector<StoreObject_t>& StoreObjects();

// Finds an object by its name (case does not matter) or by its id (decimal
// or 0x hexadecimal). False when the text names no object of the table.
bool FindStoreObject(const std::string& Text, StoreObject_t& Object);
} // namespace T6Ctl

#endif
