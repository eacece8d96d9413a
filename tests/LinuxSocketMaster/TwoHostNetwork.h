#ifndef TESTS_LINUXSOCKETMASTER_TWOHOSTNETWORK_H
#define TESTS_LINUXSOCKETMASTER_TWOHOSTNETWORK_H

#include <string>

// Two hosts, each in a network namespace of its own, joined by two links:
//
//   host A  eth1  192.0.2.1/24      <->  host B  eth1  192.0.2.2/24
//   host A  wlan0 198.51.100.1/24   <->  host B  wlan0 198.51.100.2/24
//
// Host A also has "nov4", an interface that is up but has no IPv4 address.
// The namespaces are unnamed and held only by this object's descriptors, so
// they vanish with it, or with the process if it dies: nothing is left behind
// and parallel test processes cannot collide.
class TwoHostNetwork
{
public:
    enum Host_e
    {
        e_HostA,
        e_HostB
    };

    // Throws std::runtime_error when the namespaces cannot be made.
    TwoHostNetwork();
    ~TwoHostNetwork();

    TwoHostNetwork(const TwoHostNetwork&) = delete;
    TwoHostNetwork& operator=(const TwoHostNetwork&) = delete;

    // The calling thread moves into Host's namespace: sockets it opens and
    // interfaces it lists from now on are Host's.
    void Enter(Host_e Host);
    // Runs a shell command inside Host (the calling thread stays there);
    // throws if it fails.
    void Run(Host_e Host, const std::string& Command);

private:
    static int OpenCurrentNamespace();
    void Release();

    int m_Original = -1;
    int m_HostA = -1;
    int m_HostB = -1;
};

#endif
