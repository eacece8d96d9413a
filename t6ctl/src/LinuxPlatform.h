#ifndef T6CTL_LINUXPLATFORM_H
#define T6CTL_LINUXPLATFORM_H

#include "ToolPlatform.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace T6Ctl
{
class CLinuxClock : public IClock
{
public:
    uint64_t NowMs() override;
};

// Standard input, output and error. Ctrl-C (SIGINT) and SIGTERM only set the
// interrupt flag, and they cut short any wait for the network.
class CLinuxConsole : public IConsole
{
public:
    CLinuxConsole();
    std::ostream& Out() override;
    std::ostream& Err() override;
    bool IsTerminal() override;
    bool ReadLine(std::string& Line) override;
    bool Interrupted() override;
};

class CLinuxNetworkInfo : public INetworkInfo
{
public:
    bool FindInterface(const std::string& Name, IFDetails_t& Details) override;
    bool DefaultInterface(std::string& Name, IFDetails_t& Details) override;
};

// Serves one file over HTTP/1.0 from a thread of its own: GET and HEAD of
// exactly its path, 404 for any other path, 405 for other methods, one
// connection at a time, the file read afresh for each request.
class CLinuxHttpServer : public IHttpServer
{
public:
    ~CLinuxHttpServer() override;
    bool Start(uint32_t Address, const std::string& Path, std::string& Url, std::string& Error) override;
    uint64_t BytesSent() override;
    void Stop() override;

private:
    void Serve();
    void Answer(int Connection);

    int m_Listener = -1;
    int m_File = -1;
    uint64_t m_FileSize = 0;
    std::string m_UrlPath;
    std::atomic<bool> m_bStop{false};
    // size_t: lock-free on a 32-bit target too, and a served file's size
    // fits it there as well.
    std::atomic<size_t> m_BytesSent{0};
    std::thread m_Thread;
};
} // namespace T6Ctl

#endif
