// The requests and commands that reach the manager's control port.
#include "T6Manager.h"

#include "ICfgManager.h"
#include "IDataStore.h"
#include "IShell.h"
#include "ISystemLog.h"
#include "KelvaraMessages.h"
#include "ManagerDataStore.h"
#include "T6ManagerConstants.h"

#include <array>
#include <cstdio>
#include <vector>

using namespace ManagerDataStore;
using namespace T6Constants;

namespace
{
// The data-store object of a serial-number type; 0 for a type that names
// none.
uint32_t SerialObjectOf(uint32_t SerialType)
{
    // Maps the three known serial types to their data-store objects; any other value gives 0,
    // which each caller takes as no object: the request handler then sends nothing and the set
    // handler writes nothing.
    switch (SerialType)
    {
    case e_SerialType_1: return c_Object_SerialType1;
    case e_SerialType_TLA: return c_Object_TLASerial;
    case e_SerialType_PSU: return c_Object_PSUSerial;
    default: return 0;
    }
}

// Same scheme for the two MAC types, so a request naming any other type gets no reply.
uint32_t MacObjectOf(uint32_t MacType)
{
    switch (MacType)
    {
    case e_MacType_1: return c_Object_MACType1;
    case e_MacType_2: return c_Object_MACType2;
    default: return 0;
    }
}
} // namespace

// Each handler parses and checks its own body, so true means only that an id was read, not that
// the message was used.
bool CT6Manager::OnRx(Datagram_t& Datagram)
{
    if (m_Verbose >= 6)
        std::printf("Msg Received...\n");

    uint32_t Id = 0;
    if (!ReadMessageId(Datagram, Id))
        return false;
    if (m_Verbose >= 2)
        std::printf("Rx Msg 0x%x\n", static_cast<unsigned>(Id));

    switch (Id)
    {
    case c_MsgId_T6KelvaraHeard: _OnKelvaraHeard(); break;
    case c_MsgId_T6SerialNumberRequest: _OnSerialNumberRequest(Datagram); break;
    case c_MsgId_T6SetSerialNumber: _OnSetSerialNumber(Datagram); break;
    case c_MsgId_T6MACAddressRequest: _OnMACAddressRequest(Datagram); break;
    // Reboot acts on the id alone: no body, length or node id is looked at, unlike the update
    // command, which must name this node.
    case c_MsgId_T6Reboot: _Shell()->RunCommand("reboot"); break;
    case c_MsgId_T6ResetToFactory: _OnResetToFactory(); break;
    case c_MsgId_T6ResetToPreEOL: _OnResetToPreEOL(); break;
    case c_MsgId_T6ReadDataStore: _OnReadDataStore(Datagram); break;
    case c_MsgId_T6WriteDataStore: _OnWriteDataStore(Datagram); break;
    // Telnet start and stop likewise act on the id alone and run the init script with a fixed
    // argument, so nothing from the datagram reaches the shell.
    case c_MsgId_T6TelnetStart: _Shell()->RunCommand("/etc/init.d/T6Telnet start"); break;
    case c_MsgId_T6TelnetStop: _Shell()->RunCommand("/etc/init.d/T6Telnet stop"); break;
    case c_MsgId_T6ModeSet: _OnModeSet(Datagram); break;
    case c_MsgId_T6ModeRequest: _OnModeRequest(); break;
    case c_MsgId_SystemUpdateCmd: _OnUpdateCmd(Datagram, Id); break;
    default: break;
    }
    return true;
}

void CT6Manager::_OnKelvaraHeard()
{
    // Only the first message is logged; every one refreshes the time heard and sets the flag.
    if (!m_Heard)
        _Log()->Log(ISystemLog::e_Log_Debug, "Kelvara Heard (first Time)");
    m_HeardTime = m_pClock->Now();
    m_Heard = true;
}

void CT6Manager::_OnSerialNumberRequest(const Datagram_t& Datagram)
{
    _Log()->Log(ISystemLog::e_Log_Debug, "Serial Number Requested");
    if (m_Verbose >= 2)
        std::printf("Req Serial No\n");

    // The typed message decides validity from the datagram; an invalid request gets no reply and
    // no error.
    const CKelvaraMsg<T6SerialNumberRequest> Request(Datagram);
    if (!Request.IsValid())
        return;
    const uint32_t SerialType = Request.Body().GetSerialType();
    const uint32_t Object = SerialObjectOf(SerialType);
    if (Object == 0)
        return;

    // A failed read answers with zero bytes, as the field starts zeroed.
    T6SerialNumberResponse::SerialNumber_t Serial{};
    _Store()->Read(Object, Serial.data(), Serial.size(), 0);

    CKelvaraMsg<T6SerialNumberResponse> Response;
    Response.Body().SetSerialType(SerialType);
    Response.Body().SetSerialNumber(Serial);
    Response.SetValid(true);
    // The reply goes straight back to the requester's endpoint; the MAC, data-store and mode
    // replies go to the fixed data endpoint instead.
    _Send(m_CtrlSocket, Response, Datagram.From);
}

void CT6Manager::_OnSetSerialNumber(const Datagram_t& Datagram)
{
    _Log()->Log(ISystemLog::e_Log_Debug, "Serial Number Set");
    if (m_Verbose >= 2)
        std::printf("Set Serial\n");

    const CKelvaraMsg<T6SetSerialNumber> Command(Datagram);
    if (!Command.IsValid())
    {
        if (m_pOptions->Verbose >= 1)
            std::printf("Message is not valid\n");
        return;
    }
    const uint32_t Object = SerialObjectOf(Command.Body().GetSerialType());
    // An unknown serial type writes nothing, yet the store is still processed and the
    // configuration still checked below.
    if (Object != 0)
    {
        const T6SetSerialNumber::SerialNumber_t Serial = Command.Body().GetSerialNumber();
        _Store()->Write(Object, Serial.data(), Serial.size(), 0);
    }
    // Process writes the pending change now instead of at the next Poll, before the configuration
    // manager runs its check.
    _Store()->Process();
    m_pCfgMgr->CheckConfig(false);
}

void CT6Manager::_OnMACAddressRequest(const Datagram_t& Datagram)
{
    const CKelvaraMsg<T6MACAddressRequest> Request(Datagram);
    if (!Request.IsValid())
        return;
    const uint32_t MacType = Request.Body().GetMacType();
    const uint32_t Object = MacObjectOf(MacType);
    if (Object == 0)
        return;

    // Zeroed first, so a failed read answers with a MAC of all zero bytes.
    T6MACAddressResponse::MacAddress_t Mac{};
    _Store()->Read(Object, Mac.data(), Mac.size(), 0);

    CKelvaraMsg<T6MACAddressResponse> Response;
    Response.Body().SetMacType(MacType);
    Response.Body().SetMacAddress(Mac);
    Response.SetValid(true);
    _Send(m_CtrlSocket, Response, c_DataEndpoint);
}

void CT6Manager::_OnResetToFactory()
{
    _Log()->Log(ISystemLog::e_Log_Debug, "Rx Reset To Factory");
    // Switches the network to the failsafe SSID and key from the options before the store is told
    // to restore its defaults; unlike the pre-end-of-line reset, no Process call follows here.
    m_pCfgMgr->Reconfigure(m_pOptions->FailsafeSSID, m_pOptions->FailsafeKey, false);
    // The defaults reach the device at the next Poll.
    _Store()->RestoreDefaults();
}

void CT6Manager::_OnResetToPreEOL()
{
    _Log()->Log(ISystemLog::e_Log_Debug, "Rx Reset To Pre-End Of Line");
    // Defaults come first so that the four erased values written next are the last writes to those
    // objects and survive the restore.
    _Store()->RestoreDefaults();

    // Erased identity; the serial number of type 1 is kept.
    std::array<uint8_t, c_SerialNumberBytes> ErasedSerial;
    std::array<uint8_t, c_MACAddressBytes> ErasedMac;
    ErasedSerial.fill(0xFF);
    ErasedMac.fill(0xFF);
    _Store()->Write(c_Object_PSUSerial, ErasedSerial.data(), ErasedSerial.size(), 0);
    _Store()->Write(c_Object_TLASerial, ErasedSerial.data(), ErasedSerial.size(), 0);
    _Store()->Write(c_Object_MACType1, ErasedMac.data(), ErasedMac.size(), 0);
    _Store()->Write(c_Object_MACType2, ErasedMac.data(), ErasedMac.size(), 0);
    // The reset reaches the device here, before the reconfiguration, which may block for long.
    _Store()->Process();

    m_pCfgMgr->Reconfigure(m_pOptions->FailsafeSSID, m_pOptions->FailsafeKey, false);
}

void CT6Manager::_OnReadDataStore(const Datagram_t& Datagram)
{
    const CKelvaraVariableMessage<T6ReadDataStore> Request(Datagram);
    if (!Request.IsValid())
        return;
    uint32_t ObjectId = 0;
    uint32_t Index = 0;
    Request.ReadU32(T6ReadDataStore::c_ObjectIdOffset, ObjectId);
    Request.ReadU32(T6ReadDataStore::c_IndexOffset, Index);

    // The element's length comes from the store, never from the request; an object of size 0 or a
    // failed read at Index sends no reply, and the zero check also keeps an empty buffer from
    // being read into.
    const size_t Size = _Store()->GetObjectSize(ObjectId);
    std::vector<uint8_t> Element(Size);
    if (Size == 0 || _Store()->Read(ObjectId, Element.data(), Element.size(), Index) != DataStore::e_Result_Success)
        return;

    T6DataStoreResponse::Message_t Response;
    // The response carries the object id, the index and exactly Size element bytes.
    T6DataStoreResponse::Fill(Response, ObjectId, Index, Element.data(), static_cast<uint32_t>(Element.size()));
    Response.SetValid(true);
    _Send(m_CtrlSocket, Response, c_DataEndpoint);
}

void CT6Manager::_OnWriteDataStore(const Datagram_t& Datagram)
{
    const CKelvaraVariableMessage<T6WriteDataStore> Command(Datagram);
    if (!Command.IsValid())
        return;
    uint32_t ObjectId = 0;
    uint32_t Index = 0;
    uint32_t DataLength = 0;
    Command.ReadU32(T6WriteDataStore::c_ObjectIdOffset, ObjectId);
    Command.ReadU32(T6WriteDataStore::c_IndexOffset, Index);
    Command.ReadU32(T6WriteDataStore::c_DataLengthOffset, DataLength);
    // The declared length must equal the object's size exactly: an object of 6 bytes accepts only
    // a DataLength of 6, and any other length drops the whole command.
    if (DataLength != _Store()->GetObjectSize(ObjectId))
        return;

    _Store()->Write(ObjectId, Command.GetData() + T6WriteDataStore::c_DataOffset, DataLength, Index);
    _Store()->Process();
    // Only the LAN settings object makes the configuration manager recheck the network; other
    // objects are just stored.
    if (ObjectId == c_Object_LanSettings)
        m_pCfgMgr->CheckNetwork(false);
}

void CT6Manager::_OnModeSet(const Datagram_t& Datagram)
{
    const CKelvaraMsg<T6ModeSet_t> Command(Datagram);
    // A mode file that cannot be written ends the command here, so the unit is not rebooted and
    // keeps its current mode.
    if (!Command.IsValid() || !_WriteModeFile(Command.Body().GetMode()))
        return;
    _Shell()->Sleep(1);
    _Shell()->RunCommand("reboot");
    // The reboot ends the process.
    _Shell()->Sleep(1000);
}

bool CT6Manager::_WriteModeFile(uint32_t Mode)
{
    // Whatever starts the daemon adds this file's content to its command
    // line, so mode 1 makes the next start use the shorter SSID prefix.
    const std::string Path = m_FileRoot + c_ModeFile;
    std::FILE* pFile = std::fopen(Path.c_str(), "w");
    if (pFile == nullptr)
    {
        _Log()->Log(ISystemLog::e_Log_Info, "Cannot write %s", Path.c_str());
        return false;
    }
    bool bWritten = true;
    // Any mode other than 1 leaves the file empty, as "w" truncated it, so the next start gets no
    // prefix option at all.
    if (Mode == 1)
        bWritten = std::fputs(" --T6Prefix Kelvara_ ", pFile) >= 0;
    // A file cut short would hand the next start a broken option: no reboot
    // into it.
    if (std::fclose(pFile) != 0 || !bWritten)
    {
        _Log()->Log(ISystemLog::e_Log_Info, "Cannot write %s", Path.c_str());
        return false;
    }
    return true;
}

void CT6Manager::_OnModeRequest()
{
    CKelvaraMsg<T6ModeReply_t> Reply;
    // 1 only when the running prefix is exactly "Kelvara_", the value mode 1 writes; any other
    // prefix reports 0, even one set by other means.
    Reply.Body().SetMode(m_pOptions->T6Prefix == "Kelvara_" ? 1 : 0);
    Reply.SetValid(true);
    _Send(m_CtrlSocket, Reply, c_DataEndpoint);
}

void CT6Manager::_OnUpdateCmd(const Datagram_t& Datagram, uint32_t Id)
{
    _Log()->Log(ISystemLog::e_Log_Info, "Update Message Received (0x%x / 0x%x)", static_cast<unsigned>(Id),
                static_cast<unsigned>(c_MsgId_SystemUpdateCmd));
    const CKelvaraMsg<SystemUpdateCmd_t> Command(Datagram);
    if (!Command.IsValid())
    {
        _Log()->Log(ISystemLog::e_Log_Debug, "Update Message Not Valid");
        return;
    }
    const uint32_t NodeId = Command.Body().GetNodeId();
    // An update names its target; until a valid TLA serial number gives the real node id, this
    // module answers only to the default id it was built with.
    if (NodeId != m_NodeId)
    {
        _Log()->Log(ISystemLog::e_Log_Debug, "Update Message Node ID MissMatch, Expected 0x%x received 0x%x",
                    static_cast<unsigned>(m_NodeId), static_cast<unsigned>(NodeId));
        return;
    }
    const uint32_t PackageSize = Command.Body().GetPackageSize();
    _Log()->Log(ISystemLog::e_Log_Debug, "Update Message Is Valid and Node ID Matches. Size: %u",
                static_cast<unsigned>(PackageSize));
    // Never more than the 256 bytes of the field, terminated or not.
    const std::string Url = Command.Body().GetUrl();
    // Blocks until the package is rejected or the system upgrade returns.
    PerformUpdate(PackageSize, Url.c_str());
}
