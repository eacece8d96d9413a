/*
 * Builds a test network of two fresh network namespaces and keeps descriptors to the starting
 * namespace and to both hosts, so that the calling thread can move between them with setns. The
 * constructor records the original namespace and unshares twice, first into A and then into B. It
 * then runs ip commands in A that create veth pairs whose far ends are moved into B. Next it
 * addresses B's ends, waits until the links report up, and ends in A. Release returns the thread
 * to the original namespace and closes all three descriptors. It runs both from the destructor and
 * when construction fails.
 */
#include "TwoHostNetwork.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace
{
// Reads errno, so it must be built right after the failing call, before anything else can change
// errno.
std::runtime_error SystemError(const std::string& What)
{
    return std::runtime_error(What + ": " + std::strerror(errno));
}

// {B} is replaced by a /proc path to host B's namespace descriptor, which lets ip name a namespace
// that has no name. Both ends of the nov4 pair stay in A.
const char* const c_HostA =
    "ip link set lo up"
    " && ip link add eth1 type veth peer name eth1 netns {B}"
    " && ip link add wlan0 type veth peer name wlan0 netns {B}"
    " && ip link add nov4 type veth peer name nov4peer"
    " && ip addr add 192.0.2.1/24 dev eth1"
    " && ip addr add 198.51.100.1/24 dev wlan0"
    " && ip link set eth1 up && ip link set wlan0 up && ip link set nov4 up && ip link set nov4peer up";

const char* const c_HostB = "ip link set lo up"
                            " && ip addr add 192.0.2.2/24 dev eth1"
                            " && ip addr add 198.51.100.2/24 dev wlan0"
                            " && ip link set eth1 up && ip link set wlan0 up";

// Polls every 0.05 s up to 200 times, about 10 s, then exits with 1 so that Run throws.
const char* const c_WaitForLinks =
    "n=0; until ip -o link show dev eth1 | grep -q 'state UP' && ip -o link show dev wlan0 | grep -q 'state UP';"
    " do n=$((n + 1)); [ $n -le 200 ] || exit 1; sleep 0.05; done";
} // namespace

TwoHostNetwork::TwoHostNetwork()
{
    // Opened first, so that Release can bring the thread back even if a later step throws.
    m_Original = OpenCurrentNamespace();
    try
    {
        if (unshare(CLONE_NEWNET) != 0)
        {
            throw SystemError("unshare (root needed)");
        }
        m_HostA = OpenCurrentNamespace();
        // Done from inside A, but the result is a separate namespace; the thread is now in B.
        if (unshare(CLONE_NEWNET) != 0)
        {
            throw SystemError("unshare");
        }
        m_HostB = OpenCurrentNamespace();

        std::string HostA = c_HostA;
        // For pid 1234 and descriptor 5 this gives "/proc/1234/fd/5". It goes through the parent's
        // /proc entry, so O_CLOEXEC on the descriptor does not hide it from the shell.
        const std::string HostBPath = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(m_HostB);
        // Each search restarts from the beginning; this ends because the inserted path never
        // contains "{B}".
        for (size_t At = HostA.find("{B}"); At != std::string::npos; At = HostA.find("{B}"))
        {
            HostA.replace(At, 3, HostBPath);
        }
        Run(e_HostA, HostA);
        Run(e_HostB, c_HostB);
        // Until the system has finished bringing a link up, it silently
        // drops what is sent over it.
        Run(e_HostA, c_WaitForLinks);
        Run(e_HostB, c_WaitForLinks);
        // The thread is left in host A, which is where tests that never call Enter work.
        Enter(e_HostA);
    }
    catch (...)
    {
        // A constructor that throws never runs the destructor, so this is the only cleanup on
        // failure.
        Release();
        throw;
    }
}

TwoHostNetwork::~TwoHostNetwork()
{
    Release();
}

void TwoHostNetwork::Release()
{
    if (m_Original >= 0)
    {
        // The result is ignored because Release also runs from the destructor, which must not
        // throw.
        setns(m_Original, CLONE_NEWNET);
    }
    // Each descriptor is reset to -1, so a second Release closes nothing twice.
    for (int* pDescriptor : {&m_Original, &m_HostA, &m_HostB})
    {
        if (*pDescriptor >= 0)
        {
            close(*pDescriptor);
            *pDescriptor = -1;
        }
    }
}

void TwoHostNetwork::Enter(Host_e Host)
{
    if (setns(Host == e_HostA ? m_HostA : m_HostB, CLONE_NEWNET) != 0)
    {
        throw SystemError("setns");
    }
}

void TwoHostNetwork::Run(Host_e Host, const std::string& Command)
{
    Enter(Host);
    // The shell started by std::system runs in the namespace just entered. Its standard output is
    // sent to standard error, and any nonzero status throws.
    if (std::system((Command + " >&2").c_str()) != 0)
    {
        throw std::runtime_error("failed: " + Command);
    }
}

int TwoHostNetwork::OpenCurrentNamespace()
{
    // thread-self: the namespace of this thread, which need not be the
    // process's first.
    const int Descriptor = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (Descriptor < 0)
    {
        throw SystemError("open /proc/thread-self/ns/net");
    }
    return Descriptor;
}
