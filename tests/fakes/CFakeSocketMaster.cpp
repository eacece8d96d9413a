/*
 * Implements the scripted primitives of CFakeSocketMaster. Each primitive logs one text line into
 * m_Calls and answers from in-memory state instead of the network. Queue and QueueReadFailure fill
 * a per-descriptor deque; WaitForSockets inspects it, and ReceiveFrom and ReceiveBatch drain it
 * through TakeEntry. Sends are appended to m_Sent whether or not they report failure. CreateSocket
 * and CloseSocket maintain the set of open descriptors that BindSocket checks.
 */
#include "fakes/CFakeSocketMaster.h"

#include <cstdio>

namespace
{
std::string Hex(uint32_t Value)
{
    char Text[16];
    // %x prints lowercase hex without padding, so 0xC0000201 becomes "0xc0000201" and 0 becomes
    // "0x0"; the longest form is 10 characters plus the terminator, which fits in 16 bytes.
    std::snprintf(Text, sizeof(Text), "0x%x", static_cast<unsigned>(Value));
    return Text;
}

std::string Endpoint(uint32_t Address, uint16_t Port)
{
    return Hex(Address) + ":" + std::to_string(Port);
}
} // namespace

CFakeSocketMaster::CFakeSocketMaster(int Verbosity) : CSocketMaster(Verbosity)
{
}

void CFakeSocketMaster::Queue(int Socket, const std::vector<uint8_t>& Data, IPEndpoint_t From)
{
    Entry_t Entry;
    Entry.Data = Data;
    Entry.From = From;
    m_Queues[Socket].push_back(Entry);
}

void CFakeSocketMaster::QueueReadFailure(int Socket)
{
    Entry_t Entry;
    Entry.bReadable = false;
    m_Queues[Socket].push_back(Entry);
}

std::vector<std::string> CFakeSocketMaster::CallsOf(const std::string& Primitive) const
{
    std::vector<std::string> Matching;
    for (const std::string& Call : m_Calls)
    {
        // Matching on Primitive plus "(" keeps a short name from matching a longer one that starts
        // the same way; for example, "Send" matches neither "SendDatagram(..." nor
        // "SendBatch(...".
        if (Call.compare(0, Primitive.size() + 1, Primitive + "(") == 0)
        {
            Matching.push_back(Call);
        }
    }
    return Matching;
}

size_t CFakeSocketMaster::Waiting(int Socket) const
{
    const auto Queue = m_Queues.find(Socket);
    return Queue == m_Queues.end() ? 0 : Queue->second.size();
}

int CFakeSocketMaster::CreateSocket()
{
    // A failed creation uses up no descriptor, so numbering resumes where it stopped once
    // FailCreate(false) is set. The -1 is logged but never recorded as open.
    const int Socket = m_bFailCreate ? -1 : m_NextDescriptor++;
    if (Socket >= 0)
    {
        m_CreatedSockets.insert(Socket);
    }
    Log("CreateSocket() = " + std::to_string(Socket));
    return Socket;
}

bool CFakeSocketMaster::BindSocket(int Socket, uint32_t Address, uint16_t Port)
{
    Log("BindSocket(" + std::to_string(Socket) + ", " + Endpoint(Address, Port) + ")");
    IPEndpoint_t Bind;
    Bind.Address = Address;
    Bind.Port = Port;
    // Binding fails for descriptors never created or already closed, and for endpoints given to
    // FailBind. The call is logged in every case.
    return m_CreatedSockets.count(Socket) != 0 && m_UnbindableEndpoints.count(Bind) == 0;
}

void CFakeSocketMaster::CloseSocket(int Socket)
{
    Log("CloseSocket(" + std::to_string(Socket) + ")");
    m_CreatedSockets.erase(Socket);
}

bool CFakeSocketMaster::JoinGroup(int Socket, uint32_t InterfaceAddress, uint32_t GroupAddress)
{
    Log("JoinGroup(" + std::to_string(Socket) + ", " + Hex(InterfaceAddress) + ", " + Hex(GroupAddress) + ")");
    return !m_bFailJoin;
}

bool CFakeSocketMaster::SetMulticastIF(int Socket, uint32_t InterfaceAddress)
{
    Log("SetMulticastIF(" + std::to_string(Socket) + ", " + Hex(InterfaceAddress) + ")");
    return !m_bFailSetMulticastIF;
}

bool CFakeSocketMaster::WaitForSockets(std::vector<int>& Sockets, int TimeoutSeconds)
{
    std::string Call = "WaitForSockets({";
    std::vector<int> Readable;
    for (int Socket : Sockets)
    {
        Call += (Socket == Sockets.front() ? "" : " ") + std::to_string(Socket);
        // A socket counts as readable while any entry is waiting for it, a queued read failure
        // included.
        if (Waiting(Socket) != 0)
        {
            Readable.push_back(Socket);
        }
    }
    Log(Call + "}, " + std::to_string(TimeoutSeconds) + ")");

    // Nothing waits here, and the timeout is only logged. On failure Sockets is left unchanged; on
    // success it is narrowed to the readable descriptors, in their given order.
    if (m_bFailWait || Readable.empty())
    {
        return false;
    }
    Sockets = Readable;
    return true;
}

bool CFakeSocketMaster::ReceiveFrom(int Socket, Datagram_t& Datagram)
{
    Log("ReceiveFrom(" + std::to_string(Socket) + ")");
    return TakeEntry(Socket, Datagram);
}

int CFakeSocketMaster::ReceiveBatch(int Socket, Datagram_t* pDatagrams, int Count)
{
    if (m_bSingleCalls)
    {
        // No ReceiveBatch line is logged on this path.
        return CSocketMaster::ReceiveBatch(Socket, pDatagrams, Count);
    }
    int Read = 0;
    // The loop stops at Count, at an empty queue, or at a read failure, which TakeEntry consumes.
    // With queued [data, failure, data] and Count 100, this returns 1, and the next read gets the
    // second datagram.
    while (Read < Count && TakeEntry(Socket, pDatagrams[Read]))
    {
        ++Read;
    }
    Log("ReceiveBatch(" + std::to_string(Socket) + ", " + std::to_string(Count) + ") = " + std::to_string(Read));
    return Read;
}

bool CFakeSocketMaster::TakeEntry(int Socket, Datagram_t& Datagram)
{
    auto Queue = m_Queues.find(Socket);
    if (Queue == m_Queues.end() || Queue->second.empty())
    {
        return false;
    }
    // The entry is copied before pop_front destroys the front element.
    const Entry_t Entry = Queue->second.front();
    Queue->second.pop_front();
    if (!Entry.bReadable)
    {
        return false;
    }
    Datagram.Data = Entry.Data;
    Datagram.From = Entry.From;
    // Only Data, From and Valid are filled; the other fields of Datagram keep what the caller had.
    Datagram.Valid = true;
    return true;
}

bool CFakeSocketMaster::SendDatagram(int Socket, const Datagram_t& Datagram)
{
    Log("SendDatagram(" + std::to_string(Socket) + ", " + Endpoint(Datagram.To.Address, Datagram.To.Port) + ", " +
        std::to_string(Datagram.Data.size()) + " bytes)");
    // The datagram is recorded before the FailSend knob applies, so Sent also holds datagrams
    // reported as unsent.
    m_Sent.push_back(Datagram);
    return !m_bFailSend;
}

int CFakeSocketMaster::SendBatch(int Socket, const Datagram_t* const* ppDatagrams, int Count)
{
    if (m_bSingleCalls)
    {
        return CSocketMaster::SendBatch(Socket, ppDatagrams, Count);
    }
    std::string Call = "SendBatch(" + std::to_string(Socket) + ", [";
    for (int Index = 0; Index < Count; ++Index)
    {
        const Datagram_t& Datagram = *ppDatagrams[Index];
        Call += (Index == 0 ? "" : ", ") + Endpoint(Datagram.To.Address, Datagram.To.Port) + " " +
                std::to_string(Datagram.Data.size()) + " bytes";
        m_Sent.push_back(Datagram);
    }
    Log(Call + "])");
    // The result is all or nothing: under FailSend every datagram is still in Sent, yet 0 is
    // returned.
    return m_bFailSend ? 0 : Count;
}

bool CFakeSocketMaster::EnableTxLoopback(int Socket)
{
    Log("EnableTxLoopback(" + std::to_string(Socket) + ")");
    return !m_bFailLoopback;
}

bool CFakeSocketMaster::SetReuseAddr(int Socket)
{
    Log("SetReuseAddr(" + std::to_string(Socket) + ")");
    // There is no knob for this primitive, so it always succeeds, as does PrepareToReceive.
    return true;
}

bool CFakeSocketMaster::PrepareToReceive(int Socket)
{
    Log("PrepareToReceive(" + std::to_string(Socket) + ")");
    return true;
}
