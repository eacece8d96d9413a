// The requests and commands of the module's own protocol.
#include "Tool.h"

#include "AddressText.h"
#include "Formatting.h"
#include "IdOnlyMessage.h"
#include "KelvaraMessages.h"
#include "ManagerDataStore.h"
#include "ProtocolEndpoints.h"
#include "StoreObjects.h"

namespace T6Ctl
{
namespace
{
// What the module does after a serial number, the LAN settings or a reset
// (renaming the Wi-Fi network, restarting services) blocks it for more
// than 11 seconds before it reads its next request.
constexpr uint64_t c_ReconfigureMs = 30000;
// A module that misses this many announcements in a row is taken to be
// restarting.
constexpr uint64_t c_RestartSilenceMs = 3000;

// The protected objects the factory reset brings back, and their defaults.
constexpr uint32_t c_DefaultObject1 = 0x20000001;
// Queries and changes one module over its own request protocol: serial numbers, MAC addresses, the
// mode, data-store elements, LAN settings, telnet, reboot and the two resets. Four Request helpers
// each build one request and hand Ask a matcher that accepts only a reply of the right type,
// channel and, for most of them, sender, and copies its payload out. Each command resolves the
// module first and asks for confirmation before any change. It then sends with SendCommand and
// reads the value back through the same helpers, failing when the module holds anything other than
// what was sent. Read-backs after writes that make the module reconfigure pass c_ReconfigureMs as
// extra wait.
constexpr uint32_t c_DefaultObject2 = 0x20000002;

// Names serial types 2 and 4 for messages; any other type is shown by its number, so type 7 gives
// "serial number 7".
std::string SerialTypeName(uint32_t Type)
{
    switch (Type)
    {
    case 2: return "TLA serial number";
    case 4: return "PSU serial number";
    default: return "serial number " + std::to_string(Type);
    }
}

// Renders a serial for people. Erased contents are tested first and give "not set", printable
// bytes are shown as text, and anything else is shown as hex after "0x".
std::string SerialText(const std::vector<uint8_t>& Serial)
{
    if (IsErased(Serial.data(), Serial.size()))
        return "not set";
    if (IsPrintable(Serial.data(), Serial.size()))
        return std::string(Serial.begin(), Serial.end());
    return "0x" + HexText(Serial);
}

// Reads four bytes most significant first, the order the LAN settings hold their fields in: the
// bytes C0 A8 01 0A give 0xC0A8010A.
uint32_t BigEndian32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Inverse of BigEndian32: 0xC0A8010A is stored as C0 A8 01 0A, so a value written here reads back
// unchanged.
void PutBigEndian32(uint8_t* p, uint32_t Value)
{
    p[0] = static_cast<uint8_t>(Value >> 24);
    p[1] = static_cast<uint8_t>(Value >> 16);
    p[2] = static_cast<uint8_t>(Value >> 8);
    p[3] = static_cast<uint8_t>(Value);
}

// The module reads these two addresses as "use DHCP".
bool IsDhcpAddress(uint32_t Address)
{
    // LanSet writes 0 for DHCP, while LanGet accepts all ones as well.
    return Address == 0 || Address == 0xFFFFFFFF;
}
} // namespace

// Asks for the serial number of one type and copies the reply's bytes into Serial. The matcher
// takes only a valid reply on the requests channel whose serial type equals Type, so a reply for
// another type is passed over. The set command passes c_ReconfigureMs as ExtraWaitMs; plain reads
// pass 0.
int CTool::RequestSerial(uint32_t Type, std::vector<uint8_t>& Serial, uint64_t ExtraWaitMs)
{
    CKelvaraMsg<T6SerialNumberRequest> Request;
    Request.Body().SetSerialType(Type);
    Request.SetValid(true);
    return Ask(Request, "the " + SerialTypeName(Type), ExtraWaitMs,
               [&](Channel_t Channel, const Datagram_t& Datagram)
               {
                   const CKelvaraMsg<T6SerialNumberResponse> Reply(Datagram);
                   if (Channel != e_Channel_Requests || !Reply.IsValid() || Reply.Body().GetSerialType() != Type)
                       return false;
                   const auto Value = Reply.Body().GetSerialNumber();
                   Serial.assign(Value.begin(), Value.end());
                   return true;
               });
}

// Reads element Index of data-store object ObjectId. A reply counts only if it arrives on the data
// group channel from the module's control address and names the same object and index. If either
// id field cannot be read, the reply does not count.
int CTool::RequestStore(uint32_t ObjectId, uint32_t Index, std::vector<uint8_t>& Data, uint64_t ExtraWaitMs)
{
    CKelvaraVariableMessage<T6ReadDataStore> Request;
    Request.WriteU32(T6ReadDataStore::c_ObjectIdOffset, ObjectId);
    Request.WriteU32(T6ReadDataStore::c_IndexOffset, Index);
    Request.SetValid(true);
    const uint32_t ModuleAddress = m_Module.Control.Address;
    return Ask(Request, "object " + NodeIdText(ObjectId), ExtraWaitMs,
               [&](Channel_t Channel, const Datagram_t& Datagram)
               {
                   const T6DataStoreResponse::Message_t Reply(Datagram);
                   uint32_t Object = 0;
                   uint32_t Element = 0;
                   if (Channel != e_Channel_DataGroup || Datagram.From.Address != ModuleAddress || !Reply.IsValid() ||
                       !Reply.ReadU32(T6DataStoreResponse::c_ObjectIdOffset, Object) || Object != ObjectId ||
                       !Reply.ReadU32(T6DataStoreResponse::c_IndexOffset, Element) || Element != Index)
                   {
                       return false;
                   }
                   // The payload length is the reply size minus c_DataOffset, so a reply that ends
                   // at the offset yields an empty Data.
                   Data.resize(Reply.GetSize() - T6DataStoreResponse::c_DataOffset);
                   Reply.ReadBytes(T6DataStoreResponse::c_DataOffset, Data.data(), Data.size());
                   return true;
               });
}

// Sends a body-only mode request; any valid mode reply from the module's address on the data group
// channel is taken as the answer.
int CTool::RequestMode(uint32_t& Mode, uint64_t ExtraWaitMs)
{
    const auto Request = MakeIdOnly<c_MsgId_T6ModeRequest>();
    const uint32_t ModuleAddress = m_Module.Control.Address;
    return Ask(Request, "its mode", ExtraWaitMs,
               [&](Channel_t Channel, const Datagram_t& Datagram)
               {
                   const CKelvaraMsg<T6ModeReply_t> Reply(Datagram);
                   if (Channel != e_Channel_DataGroup || Datagram.From.Address != ModuleAddress || !Reply.IsValid())
                       return false;
                   Mode = Reply.Body().GetMode();
                   return true;
               });
}

// Works like RequestSerial for a MAC address of the given type, but also requires the reply to
// come from the module's address. It never asks for extra wait.
int CTool::RequestMac(uint32_t Type, std::vector<uint8_t>& Mac)
{
    CKelvaraMsg<T6MACAddressRequest> Request;
    Request.Body().SetMacType(Type);
    Request.SetValid(true);
    const uint32_t ModuleAddress = m_Module.Control.Address;
    return Ask(Request, "MAC address " + std::to_string(Type), 0,
               [&](Channel_t Channel, const Datagram_t& Datagram)
               {
                   const CKelvaraMsg<T6MACAddressResponse> Reply(Datagram);
                   if (Channel != e_Channel_DataGroup || Datagram.From.Address != ModuleAddress || !Reply.IsValid() ||
                       Reply.Body().GetMacType() != Type)
                   {
                       return false;
                   }
                   const auto Value = Reply.Body().GetMacAddress();
                   Mac.assign(Value.begin(), Value.end());
                   return true;
               });
}

// Prints the serial of type m_Inv.Type. The JSON gets null when the serial reads as erased and the
// raw bytes as text otherwise. A hex field is present in both cases, so an unprintable serial
// stays readable there.
int CTool::SerialGet()
{
    int Status = ResolveModule(false);
    std::vector<uint8_t> Serial;
    if (Status == c_Exit_Success)
        Status = RequestSerial(m_Inv.Type, Serial, 0);
    if (Status != c_Exit_Success)
        return Status;
    CJsonLine Json;
    Json.Add("type", static_cast<int64_t>(m_Inv.Type));
    if (IsErased(Serial.data(), Serial.size()))
        Json.AddNull("serial");
    else
        Json.Add("serial", std::string(Serial.begin(), Serial.end()));
    Json.Add("hex", HexText(Serial));
    Print(Json, SerialText(Serial));
    return c_Exit_Success;
}

// Writes m_Inv.Bytes as the serial number and verifies it by reading it back. Declining the
// confirmation exits with the usage code and sends nothing.
int CTool::SerialSet()
{
    int Status = ResolveModule(false);
    if (Status != c_Exit_Success)
        return Status;
    const std::string Value(m_Inv.Bytes.begin(), m_Inv.Bytes.end());
    if (!Confirm("Set the " + SerialTypeName(m_Inv.Type) + " of module " + ModuleName() + " to " + Value + "?"))
        return c_Exit_Usage;
    CKelvaraMsg<T6SetSerialNumber> Command;
    Command.Body().SetSerialType(m_Inv.Type);
    // The array is zero-initialised, so any positions after the given bytes are sent as zeros.
    T6SetSerialNumber::SerialNumber_t Serial{};
    std::copy(m_Inv.Bytes.begin(), m_Inv.Bytes.end(), Serial.begin());
    Command.Body().SetSerialNumber(Serial);
    Command.SetValid(true);
    Status = SendCommand(Command, "the serial number");
    std::vector<uint8_t> ReadBack;
    if (Status == c_Exit_Success)
        Status = RequestSerial(m_Inv.Type, ReadBack, c_ReconfigureMs);
    if (Status != c_Exit_Success)
        return Status;
    // The read-back is compared with the bytes as given, and any difference, including in length,
    // is reported as a store that did not take.
    if (ReadBack != m_Inv.Bytes)
    {
        return Fail(c_Exit_Failed, "module " + ModuleName() + " still reports " + SerialText(ReadBack) +
                                       " after the write; it did not store the serial number");
    }
    Print(CJsonLine().Add("type", static_cast<int64_t>(m_Inv.Type)).Add("serial", Value).AddBool("verified", true),
          SerialTypeName(m_Inv.Type) + " set to " + Value + " (read back)");
    return c_Exit_Success;
}

// Prints the MAC address of type m_Inv.Type in MacText form, or null and "not set" when it reads
// as erased.
int CTool::MacGet()
{
    int Status = ResolveModule(false);
    std::vector<uint8_t> Mac;
    if (Status == c_Exit_Success)
        Status = RequestMac(m_Inv.Type, Mac);
    if (Status != c_Exit_Success)
        return Status;
    CJsonLine Json;
    Json.Add("type", static_cast<int64_t>(m_Inv.Type));
    if (IsErased(Mac.data(), Mac.size()))
        Json.AddNull("mac");
    else
        Json.Add("mac", MacText(Mac.data(), Mac.size()));
    Print(Json, IsErased(Mac.data(), Mac.size()) ? "not set" : MacText(Mac.data(), Mac.size()));
    return c_Exit_Success;
}

// Prints the module's mode. Mode 1 is labelled with its Wi-Fi prefix, and every other value is
// labelled as the default.
int CTool::ModeGet()
{
    int Status = ResolveModule(false);
    uint32_t Mode = 0;
    if (Status == c_Exit_Success)
        Status = RequestMode(Mode, 0);
    if (Status != c_Exit_Success)
        return Status;
    Print(CJsonLine().Add("mode", static_cast<int64_t>(Mode)),
          std::to_string(Mode) + (Mode == 1 ? " (Wi-Fi prefix \"Kelvara_\")" : " (default)"));
    return c_Exit_Success;
}

// Sends the new mode, waits for the module to restart and come back, then reads the mode back and
// compares it with the request.
int CTool::ModeSet()
{
    int Status = ResolveModule(false);
    if (Status != c_Exit_Success)
        return Status;
    if (!Confirm("Set module " + ModuleName() + " to mode " + std::to_string(m_Inv.Type) + "? It reboots to apply it."))
        return c_Exit_Usage;
    CKelvaraMsg<T6ModeSet_t> Command;
    Command.Body().SetMode(m_Inv.Type);
    Command.SetValid(true);
    Status = SendCommand(Command, "the mode");
    if (Status != c_Exit_Success)
        return Status;
    // The module writes the mode into its start-up options and reboots: it
    // goes silent, and the mode can be read back once it announces itself
    // again.
    const uint32_t ModuleAddress = m_Module.Control.Address;
    // Silence is counted from the send, so a module that sends no announcement at all still goes
    // silent after c_RestartSilenceMs.
    uint64_t LastHeard = m_Platform.Clock.NowMs();
    bool bWentSilent = false;
    // The matcher looks only at this module's service-info announcements, and each one refreshes
    // LastHeard. It ends the wait on the first one heard after a silence has been seen, meaning
    // the module came back. For example, with announcements at 0, 1000 and 2000 ms and then none
    // until 5500 ms, an idle pass at or after 5000 ms marks the silence and the 5500 ms
    // announcement ends the wait.
    const auto Result = m_pLink->WaitFor(
        m_Platform.Clock.NowMs() + m_Inv.WaitMs,
        [&](Channel_t Channel, const Datagram_t& Datagram)
        {
            uint32_t Id = 0;
            if (Channel != e_Channel_Announcements || Datagram.From.Address != ModuleAddress ||
                !ReadMessageId(Datagram, Id) || Id != c_MsgId_ServiceInfo)
            {
                return false;
            }
            LastHeard = m_Platform.Clock.NowMs();
            return bWentSilent;
        },
        [&]
        {
            // Once set, the flag stays set. The idle callback never ends the wait itself; only the
            // deadline or a returning announcement does.
            bWentSilent = bWentSilent || m_Platform.Clock.NowMs() - LastHeard >= c_RestartSilenceMs;
            return false;
        });
    // Any result other than done is reported as a timeout. The message tells whether the module
    // was never seen going silent or went silent and did not come back.
    if (Result != CModuleLink::e_Wait_Done)
    {
        return Fail(c_Exit_Timeout, "mode " + std::to_string(m_Inv.Type) + " sent, but module " + ModuleName() +
                                        " did not " + (bWentSilent ? "come back" : "restart") + " in time; " +
                                        "check with t6ctl mode get once it is up");
    }
    uint32_t Mode = 0;
    Status = RequestMode(Mode, 0);
    if (Status != c_Exit_Success)
        return Status;
    // The restarted module must report exactly the requested mode; any other value is a failure.
    if (Mode != m_Inv.Type)
        return Fail(c_Exit_Failed, "module " + ModuleName() + " came back in mode " + std::to_string(Mode));
    Print(CJsonLine().Add("mode", static_cast<int64_t>(Mode)).AddBool("verified", true),
          "mode " + std::to_string(Mode) + " set (read back after the restart)");
    return c_Exit_Success;
}

// Reads one element and prints it as hex. The object's name is looked up by its decimal id, and
// JSON carries null when no name comes back.
int CTool::StoreRead()
{
    int Status = ResolveModule(false);
    std::vector<uint8_t> Data;
    if (Status == c_Exit_Success)
        Status = RequestStore(m_Inv.ObjectId, m_Inv.Index, Data, 0);
    if (Status != c_Exit_Success)
        return Status;
    StoreObject_t Object;
    FindStoreObject(std::to_string(m_Inv.ObjectId), Object);
    CJsonLine Json;
    Json.Add("object", NodeIdText(m_Inv.ObjectId));
    if (Object.Name.empty())
        Json.AddNull("name");
    else
        Json.Add("name", Object.Name);
    Json.Add("index", static_cast<int64_t>(m_Inv.Index)).Add("data", HexText(Data));
    Print(Json, HexText(Data));
    return c_Exit_Success;
}

// Writes m_Inv.Bytes into one element and verifies the write by reading it back. Only a write to
// the LAN settings object gets the long extra wait on the read-back, because that write restarts
// the module's wired network.
int CTool::StoreWrite()
{
    int Status = ResolveModule(false);
    if (Status != c_Exit_Success)
        return Status;
    if (!Confirm("Write " + HexText(m_Inv.Bytes) + " to object " + NodeIdText(m_Inv.ObjectId) + " of module " +
                 ModuleName() + "?"))
    {
        return c_Exit_Usage;
    }
    T6WriteDataStore::Message_t Command;
    T6WriteDataStore::Fill(Command, m_Inv.ObjectId, m_Inv.Index, m_Inv.Bytes.data(),
                           static_cast<uint32_t>(m_Inv.Bytes.size()));
    Command.SetValid(true);
    Status = SendCommand(Command, "the write");
    const bool bLan = m_Inv.ObjectId == ManagerDataStore::c_Object_LanSettings;
    std::vector<uint8_t> ReadBack;
    if (Status == c_Exit_Success)
        Status = RequestStore(m_Inv.ObjectId, m_Inv.Index, ReadBack, bLan ? c_ReconfigureMs : 0);
    if (Status != c_Exit_Success)
        return Status;
    if (ReadBack != m_Inv.Bytes)
    {
        return Fail(c_Exit_Failed, "object " + NodeIdText(m_Inv.ObjectId) + " holds " + HexText(ReadBack) +
                                       " after the write; the module did not take it");
    }
    Print(CJsonLine()
              .Add("object", NodeIdText(m_Inv.ObjectId))
              .Add("index", static_cast<int64_t>(m_Inv.Index))
              .Add("data", HexText(ReadBack))
              .AddBool("verified", true),
          "written and read back: " + HexText(ReadBack));
    return c_Exit_Success;
}

// Reads the LAN settings: the address is in bytes 0 to 3 and the netmask from byte 4, both
// big-endian. Any other size is a failure. For a DHCP address only "dhcp" is printed and the
// netmask is left out.
int CTool::LanGet()
{
    int Status = ResolveModule(false);
    std::vector<uint8_t> Data;
    if (Status == c_Exit_Success)
        Status = RequestStore(ManagerDataStore::c_Object_LanSettings, 0, Data, 0);
    if (Status != c_Exit_Success)
        return Status;
    if (Data.size() != ManagerDataStore::c_LanSettingsBytes)
        return Fail(c_Exit_Failed, "module sent " + std::to_string(Data.size()) + " bytes of LAN settings, not 8");
    const uint32_t Address = BigEndian32(Data.data());
    const uint32_t Netmask = BigEndian32(Data.data() + 4);
    if (IsDhcpAddress(Address))
    {
        Print(CJsonLine().Add("proto", "dhcp"), "dhcp");
        return c_Exit_Success;
    }
    Print(CJsonLine()
              .Add("proto", "static")
              .Add("address", DottedAddress(Address))
              .Add("netmask", DottedAddress(Netmask)),
          "static " + DottedAddress(Address) + " netmask " + DottedAddress(Netmask));
    return c_Exit_Success;
}

// Builds the bytes LanGet decodes, with DHCP as zeros in both fields, writes them to element 0,
// and reads them back after the long extra wait.
int CTool::LanSet()
{
    int Status = ResolveModule(false);
    if (Status != c_Exit_Success)
        return Status;
    const std::string Wanted =
        m_Inv.bDhcp ? "dhcp" : "static " + DottedAddress(m_Inv.Address) + " netmask " + DottedAddress(m_Inv.Netmask);
    if (!Confirm("Set the LAN of module " + ModuleName() + " to " + Wanted + "? Its wired network restarts."))
        return c_Exit_Usage;
    std::vector<uint8_t> Settings(ManagerDataStore::c_LanSettingsBytes, 0);
    PutBigEndian32(Settings.data(), m_Inv.bDhcp ? 0 : m_Inv.Address);
    PutBigEndian32(Settings.data() + 4, m_Inv.bDhcp ? 0 : m_Inv.Netmask);
    T6WriteDataStore::Message_t Command;
    T6WriteDataStore::Fill(Command, ManagerDataStore::c_Object_LanSettings, 0, Settings.data(),
                           static_cast<uint32_t>(Settings.size()));
    Command.SetValid(true);
    Status = SendCommand(Command, "the LAN settings");
    std::vector<uint8_t> ReadBack;
    // Sets m_TimeoutHint when the module may not keep the address it answered on: under DHCP, or
    // with a different static address.
    if (m_Inv.bDhcp || m_Inv.Address != m_Module.Control.Address)
        m_TimeoutHint = "; it may have moved to its new address, look with t6ctl discover";
    if (Status == c_Exit_Success)
        Status = RequestStore(ManagerDataStore::c_Object_LanSettings, 0, ReadBack, c_ReconfigureMs);
    if (Status != c_Exit_Success)
        return Status;
    // The read-back must equal the exact bytes built above; a DHCP read-back of all ones would
    // also count as a mismatch here.
    if (ReadBack != Settings)
        return Fail(c_Exit_Failed,
                    "module holds LAN settings " + HexText(ReadBack) + " after the write; it did not take them");
    CJsonLine Json;
    Json.Add("proto", m_Inv.bDhcp ? "dhcp" : "static");
    if (!m_Inv.bDhcp)
        Json.Add("address", DottedAddress(m_Inv.Address)).Add("netmask", DottedAddress(m_Inv.Netmask));
    Print(Json.AddBool("verified", true), "LAN set to " + Wanted + " (read back)");
    return c_Exit_Success;
}

// Sends telnet start when the second command word is "start" and telnet stop for any other word.
// Nothing is read back, so only the sending is reported.
int CTool::Telnet()
{
    int Status = ResolveModule(false);
    if (Status != c_Exit_Success)
        return Status;
    const bool bStart = m_Inv.Command[1] == "start";
    Status = bStart ? SendCommand(MakeIdOnly<c_MsgId_T6TelnetStart>(), "telnet start")
                    : SendCommand(MakeIdOnly<c_MsgId_T6TelnetStop>(), "telnet stop");
    if (Status != c_Exit_Success)
        return Status;
    Print(CJsonLine().Add("telnet", bStart ? "start" : "stop").AddBool("sent", true),
          std::string("telnet ") + (bStart ? "start" : "stop") + " sent to module " + ModuleName());
    return c_Exit_Success;
}

// Sends a reboot after confirmation. It reports only that the command went out and does not wait
// for the module to return.
int CTool::Reboot()
{
    int Status = ResolveModule(false);
    if (Status != c_Exit_Success)
        return Status;
    if (!Confirm("Reboot module " + ModuleName() + "?"))
        return c_Exit_Usage;
    Status = SendCommand(MakeIdOnly<c_MsgId_T6Reboot>(), "the reboot");
    if (Status != c_Exit_Success)
        return Status;
    Print(CJsonLine().Add("reboot", "sent"), "reboot sent to module " + ModuleName());
    return c_Exit_Success;
}

// A second word of "factory" picks the factory reset, and any other word picks the pre-end-of-line
// reset. Each reset is then verified by reading back the objects it must change.
int CTool::Reset()
{
    int Status = ResolveModule(false);
    if (Status != c_Exit_Success)
        return Status;
    const bool bFactory = m_Inv.Command[1] == "factory";
    const std::string What = bFactory ? "Restore the factory defaults and the fail-safe Wi-Fi network of module "
                                      : "Erase the TLA and PSU serial numbers and both MAC addresses of module ";
    if (!Confirm(What + ModuleName() + "?"))
        return c_Exit_Usage;
    Status = bFactory ? SendCommand(MakeIdOnly<c_MsgId_T6ResetToFactory>(), "the factory reset")
                      : SendCommand(MakeIdOnly<c_MsgId_T6ResetToPreEOL>(), "the pre-end-of-line reset");
    if (Status != c_Exit_Success)
        return Status;

    // What each reset must leave behind, read back object by object.
    using namespace ManagerDataStore;
    // Each pair holds an object id and the exact bytes its element 0 must hold once the reset is
    // done.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Expected;
    if (bFactory)
    {
        // The factory reset is checked only against the two protected objects and their one-byte
        // defaults.
        Expected = {{c_DefaultObject1, {6}}, {c_DefaultObject2, {1}}};
    }
    else
    {
        // The pre-end-of-line reset must leave both serial objects and both MAC objects filled
        // with 0xFF over their full lengths.
        Expected = {{c_Object_TLASerial, std::vector<uint8_t>(c_SerialNumberBytes, 0xFF)},
                    {c_Object_PSUSerial, std::vector<uint8_t>(c_SerialNumberBytes, 0xFF)},
                    {c_Object_MACType1, std::vector<uint8_t>(c_MACAddressBytes, 0xFF)},
                    {c_Object_MACType2, std::vector<uint8_t>(c_MACAddressBytes, 0xFF)}};
    }
    // Objects are checked in order, and the first failed read or mismatch ends the command. Each
    // read allows the long extra wait because a reset can keep the module busy.
    for (const auto& Item : Expected)
    {
        std::vector<uint8_t> ReadBack;
        Status = RequestStore(Item.first, 0, ReadBack, c_ReconfigureMs);
        if (Status != c_Exit_Success)
            return Status;
        if (ReadBack != Item.second)
        {
            return Fail(c_Exit_Failed, "object " + NodeIdText(Item.first) + " holds " + HexText(ReadBack) +
                                           " after the reset, not " + HexText(Item.second) +
                                           "; the reset did not take");
        }
    }
    Print(CJsonLine().Add("reset", bFactory ? "factory" : "pre-eol").AddBool("verified", true),
          std::string(bFactory ? "factory reset" : "pre-end-of-line reset") + " done on module " + ModuleName() +
              " (read back)");
    return c_Exit_Success;
}
} // namespace T6Ctl
