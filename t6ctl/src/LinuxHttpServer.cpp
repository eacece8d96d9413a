/*
 * Serves one file over HTTP/1.0 from a background thread. Start opens the file, listens on the
 * given address with a port the system picks, builds the URL and starts Serve. Serve accepts one
 * connection at a time and hands it to Answer, which sends the file. m_bStop and the byte count
 * are shared between that thread and the caller, and Stop must end the thread before the
 * descriptors it reads are closed.
 */
#include "LinuxPlatform.h"

#include "AddressText.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace T6Ctl
{
namespace
{
constexpr size_t c_MaxRequestHeader = 8192;
constexpr int c_PollMs = 200;
constexpr int c_ConnectionTimeoutSeconds = 10;

// Keeps the characters a URL path may hold as they are, encodes the rest.
std::string PercentEncoded(const std::string& Name)
{
    static const char c_Hex[] = "0123456789ABCDEF";
    std::string Out;
    for (const char c : Name)
    {
        const auto Byte = static_cast<unsigned char>(c);
        // Unreserved characters stay as they are, so "fw v2.bin" becomes "fw%20v2.bin". The
        // request target must match this encoded form exactly.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~')
        {
            Out += c;
        }
        else
        {
            Out += '%';
            Out += c_Hex[Byte >> 4];
            Out += c_Hex[Byte & 0x0F];
        }
    }
    return Out;
}

bool SendAll(int Connection, const char* pData, size_t Size, const std::atomic<bool>& bStop)
{
    while (Size > 0 && !bStop)
    {
        // MSG_NOSIGNAL turns a peer that closed into an error return instead of a SIGPIPE that
        // would end the process.
        const ssize_t Sent = send(Connection, pData, Size, MSG_NOSIGNAL);
        if (Sent < 0 && errno == EINTR)
            continue;
        if (Sent <= 0)
            return false;
        pData += Sent;
        Size -= static_cast<size_t>(Sent);
    }
    return Size == 0;
}
} // namespace

CLinuxHttpServer::~CLinuxHttpServer()
{
    Stop();
}

bool CLinuxHttpServer::Start(uint32_t Address, const std::string& Path, std::string& Url, std::string& Error)
{
    // Stopping first lets Start be called again: the previous thread and descriptors are released
    // before new ones are taken.
    Stop();
    m_File = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat Status = {};
    if (m_File < 0 || fstat(m_File, &Status) != 0 || !S_ISREG(Status.st_mode))
    {
        Error = "cannot open " + Path + " as a file";
        Stop();
        return false;
    }
    m_FileSize = static_cast<uint64_t>(Status.st_size);

    m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zero-initialized port asks bind for any free port, and getsockname then reads back the
    // one chosen for the URL.
    sockaddr_in Local{};
    Local.sin_family = AF_INET;
    Local.sin_addr.s_addr = htonl(Address);
    socklen_t Length = sizeof Local;
    if (m_Listener < 0 || bind(m_Listener, reinterpret_cast<sockaddr*>(&Local), sizeof Local) != 0 ||
        listen(m_Listener, 4) != 0 || getsockname(m_Listener, reinterpret_cast<sockaddr*>(&Local), &Length) != 0)
    {
        Error = "cannot listen on " + DottedAddress(Address) + ": " + std::strerror(errno);
        Stop();
        return false;
    }
    const size_t Slash = Path.rfind('/');
    m_UrlPath = "/" + PercentEncoded(Slash == std::string::npos ? Path : Path.substr(Slash + 1));
    Url = "http://" + EndpointText(Address, ntohs(Local.sin_port)) + m_UrlPath;
    // Stop left the flag set, so it must be cleared before the thread starts, or Serve would
    // return at once.
    m_bStop = false;
    m_BytesSent = 0;
    m_Thread = std::thread(&CLinuxHttpServer::Serve, this);
    return true;
}

uint64_t CLinuxHttpServer::BytesSent()
{
    return m_BytesSent;
}

void CLinuxHttpServer::Stop()
{
    // Serve and Answer check the flag between polls, reads and sends, so join returns once the
    // current step ends. Only then are the descriptors the thread uses closed.
    m_bStop = true;
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_Listener >= 0)
        close(m_Listener);
    if (m_File >= 0)
        close(m_File);
    m_Listener = -1;
    m_File = -1;
}

void CLinuxHttpServer::Serve()
{
    while (!m_bStop)
    {
        pollfd Entry{m_Listener, POLLIN, 0};
        // Polling with a timeout instead of blocking in accept lets the loop notice m_bStop.
        if (poll(&Entry, 1, c_PollMs) <= 0)
            continue;
        const int Connection = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (Connection < 0)
            continue;
        // A client that stalls must not keep the server from stopping.
        timeval Timeout{c_ConnectionTimeoutSeconds, 0};
        setsockopt(Connection, SOL_SOCKET, SO_RCVTIMEO, &Timeout, sizeof Timeout);
        setsockopt(Connection, SOL_SOCKET, SO_SNDTIMEO, &Timeout, sizeof Timeout);
        Answer(Connection);
        close(Connection);
    }
}

void CLinuxHttpServer::Answer(int Connection)
{
    std::string Request;
    char Buffer[1024];
    while (Request.find("\r\n\r\n") == std::string::npos && Request.find("\n\n") == std::string::npos)
    {
        // Checked before each read of up to 1024 bytes, so the header may reach 9216 bytes. Past
        // that, or on stop, the connection closes without an answer.
        if (Request.size() > c_MaxRequestHeader || m_bStop)
            return;
        const ssize_t Received = recv(Connection, Buffer, sizeof Buffer, 0);
        if (Received < 0 && errno == EINTR)
            continue;
        if (Received <= 0)
            return;
        Request.append(Buffer, static_cast<size_t>(Received));
    }
    const std::string Line = Request.substr(0, Request.find_first_of("\r\n"));
    const size_t First = Line.find(' ');
    const size_t Second = First == std::string::npos ? std::string::npos : Line.find(' ', First + 1);
    const std::string Method = Line.substr(0, First);
    std::string Target = Second == std::string::npos ? "" : Line.substr(First + 1, Second - First - 1);
    // The query part is dropped, so "/fw.bin?x=1" still matches.
    Target = Target.substr(0, Target.find('?'));

    const auto Refuse = [&](const char* Status)
    {
        const std::string Text =
            std::string("HTTP/1.0 ") + Status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SendAll(Connection, Text.data(), Text.size(), m_bStop);
    };
    if (Method != "GET" && Method != "HEAD")
        return Refuse("405 Method Not Allowed");
    if (Target != m_UrlPath)
        return Refuse("404 Not Found");

    const std::string Header =
        "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(m_FileSize) +
        "\r\nConnection: close\r\n\r\n";
    if (!SendAll(Connection, Header.data(), Header.size(), m_bStop) || Method == "HEAD")
        return;
    uint64_t Offset = 0;
    char Chunk[16384];
    while (Offset < m_FileSize && !m_bStop)
    {
        const ssize_t Read = pread(m_File, Chunk, sizeof Chunk, static_cast<off_t>(Offset));
        if (Read < 0 && errno == EINTR)
            continue;
        // A zero read before the announced size, as when the file shrank, ends the connection
        // early.
        if (Read <= 0 || !SendAll(Connection, Chunk, static_cast<size_t>(Read), m_bStop))
            return;
        Offset += static_cast<uint64_t>(Read);
        // Counted across all connections since Start, so a repeated download adds to the total.
        m_BytesSent += static_cast<size_t>(Read);
    }
}
} // namespace T6Ctl
