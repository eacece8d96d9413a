/*
 * Builds the list of data-store objects from the manager's table once, naming the few objects the
 * manager gives a meaning. It also looks objects up by id or by name. FindStoreObject parses the
 * text as a number and also compares it by name, returning the first table entry that matches
 * either way.
 */
#include "StoreObjects.h"

#include "Formatting.h"
#include "ManagerDataStore.h"

#include <cctype>

namespace T6Ctl
{
namespace
{
// The names of the manager's own constants for the objects it gives a
// meaning; the sizes always come from its table.
std::string NameOf(uint32_t ObjectId)
{
    using namespace ManagerDataStore;
    // Objects not listed get an empty name, which FindStoreObject then matches only by id.
    switch (ObjectId)
    {
    case c_Object_SerialType1: return "SerialType1";
    case c_Object_TLASerial: return "TLASerial";
    case c_Object_MACType1: return "MACType1";
    case c_Object_MACType2: return "MACType2";
    case c_Object_PSUSerial: return "PSUSerial";
    case c_Object_LanSettings: return "LanSettings";
    default: return "";
    }
}

bool SameName(const std::string& a, const std::string& b)
{
    // Compares byte by byte ignoring case; different lengths never match. The cast to unsigned
    // char keeps tolower defined for bytes above 127.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}
} // namespace

const std::vector<StoreObject_t>& StoreObjects()
{
    // Built on the first call and kept for the program's life; a function-local static is
    // initialised only once.
    static const std::vector<StoreObject_t> s_Objects = []
    {
        std::vector<StoreObject_t> Objects;
        for (const auto& Row : ManagerDataStore::c_Objects)
            Objects.push_back({Row.ObjectID, Row.ElementSizeBytes, Row.NumElements, NameOf(Row.ObjectID)});
        return Objects;
    }();
    return s_Objects;
}

bool FindStoreObject(const std::string& Text, StoreObject_t& Object)
{
    uint32_t Id = 0;
    const bool bNumber = ParseNumber(Text, Id);
    for (const auto& Candidate : StoreObjects())
    {
        // Number and name are both tried on each row, so the first row in table order wins; text
        // that does not parse as a number can still match a name.
        if ((bNumber && Candidate.ObjectId == Id) || (!Candidate.Name.empty() && SameName(Candidate.Name, Text)))
        {
            Object = Candidate;
            return true;
        }
    }
    return false;
}
} // namespace T6Ctl
