#ifndef T6MANAGER_T6MANAGER_H
#define T6MANAGER_T6MANAGER_H

#include "ITimeOfDayClock.h"
#include "ISocketMaster.h"
#include "NetworkTypes.h"
#include "Options.h"

#include <cstdint>
#include <memory>
#include <string>

class ICfgManager;
class IKelvaraMessage;
class II2CDrv;
class IShell;
class ISystemLog;
namespace DataStore
{
class IDataStore;
}

// The manager daemon's protocol engine. It opens the module's two UDP sockets
// on the wired interface, takes the node id from the stored TLA serial number,
// announces the module about once a second with its status, and answers the
// requests and carries out the commands that reach its control port:
// serial numbers, MAC addresses, direct data-store access, factory resets,
// reboot, the telnet service, the operating mode and the software update.
//
// Every handler runs inside Poll() on the caller's only thread and may block
// it for long: a Wi-Fi reconfiguration takes more than 11 seconds, an update
// runs until the system upgrade takes over.
//
// The data store, the shell (every command and every wait) and the system log
// are reached through the configuration manager.
class CT6Manager : public ISocketMaster::IRxHandler
{
public:
    // The daemon's manager, with its own Linux socket master (at the
    // verbosity of Options) and time-of-day clock and the system's real file
    // paths; defined with the daemon's Linux pieces.
    //   IFDetails: the wired interface's address and netmask.
    //   NodeId: the node id used until one is derived from the serial number.
    //   Options, pCfgMgr (required), pI2c: borrowed, must outlive this
    //     object. pI2c may be null on a unit without a usable I2C bus: the
    //     sensor then always reads as failed.
    CT6Manager(IFDetails_t IFDetails, uint32_t NodeId, Options_t& Options, ICfgManager* pCfgMgr, II2CDrv* pI2c);

    // As above, on the socket master and clock given (both required; this
    // object owns them); FileRoot is put in front of the paths of the files
    // this object opens itself ("/etc/T6Updating", "/etc/T6Manager.conf"), so
    // that tests can keep them in a scratch directory. Shell command texts
    // always carry the real paths.
    CT6Manager(IFDetails_t IFDetails, uint32_t NodeId, Options_t& Options, ICfgManager* pCfgMgr, II2CDrv* pI2c,
               std::unique_ptr<ISocketMaster> pSocketMaster, std::unique_ptr<ITimeOfDayClock> pClock,
               const std::string& FileRoot);

    // Detaches itself from the socket master, then deletes it.
    ~CT6Manager() override;

    CT6Manager(const CT6Manager&) = delete;
    CT6Manager& operator=(const CT6Manager&) = delete;

    // The start-up step, once, right after construction: opens the transmit
    // socket and the control socket (port 5190), derives the node id from the
    // stored TLA serial number when it is valid, runs pending post-update
    // actions and starts the bridging service. A socket that cannot be
    // opened stays -1 and sends through it fail.
    void Initialise();

    // The periodic step: waits up to 1 second for datagrams and handles them,
    // lets the data store write pending changes, and announces the module
    // when at least 901 ms have passed since the last announcement (the first
    // step always announces).
    void Poll();

    // Handles one datagram of the control socket. False for a datagram too
    // short to carry a message id, true otherwise. Unknown ids, and messages
    // that are too long or break their type's rules, are dropped.
    bool OnRx(Datagram_t& Datagram) override;

    // Reports an update stage (1 to 5) to the announcement endpoint, with the
    // stage's fixed progress value and this module's node id.
    void SendUpdateStatus(uint32_t Status);

    // Downloads the package at Url, has it checked and its firmware image
    // extracted, and flashes the image; reports each stage. Only the first
    // 256 bytes at Url are ever read; Url must not be null. The URL reaches
    // wget as one argument with nothing in it interpreted by the shell; a URL
    // that wget would take for an option is rejected before anything runs.
    // PackageSize is not used. Returns when the package was rejected, or when
    // the system upgrade returns (which it normally does not).
    void PerformUpdate(uint32_t PackageSize, const char* Url);

    // When the update marker exists, reports stage 4 and runs the post-update
    // command. The marker is left in place.
    void RunPostUpdateActions();

private:
    void _Broadcast(const TimeOfDay_t& Now);
    uint32_t _ReadSensor();
    bool _Send(int Socket, const IKelvaraMessage& Message, const IPEndpoint_t& To);

    void _OnKelvaraHeard();
    void _OnSerialNumberRequest(const Datagram_t& Datagram);
    void _OnSetSerialNumber(const Datagram_t& Datagram);
    void _OnMACAddressRequest(const Datagram_t& Datagram);
    void _OnResetToFactory();
    void _OnResetToPreEOL();
    void _OnReadDataStore(const Datagram_t& Datagram);
    void _OnWriteDataStore(const Datagram_t& Datagram);
    void _OnModeSet(const Datagram_t& Datagram);
    void _OnModeRequest();
    void _OnUpdateCmd(const Datagram_t& Datagram, uint32_t Id);

    void _RejectUpdate(const std::string& Reason);
    bool _WriteModeFile(uint32_t Mode);

    DataStore::IDataStore* _Store();
    IShell* _Shell();
    ISystemLog* _Log();

    IFDetails_t m_IFDetails;
    int m_Verbose;
    std::unique_ptr<ISocketMaster> m_pSocketMaster;
    int m_TxSocket;
    int m_CtrlSocket;
    uint32_t m_NodeId;
    TimeOfDay_t m_LastBroadcast;
    TimeOfDay_t m_HeardTime;
    bool m_Heard;
    uint32_t m_SensorReading;
    Options_t* m_pOptions;
    ICfgManager* m_pCfgMgr;
    II2CDrv* m_pI2c;

    // Set by the first announcement: that one does not wait for the clock.
    bool m_bAnnounced;
    std::unique_ptr<ITimeOfDayClock> m_pClock;
    std::string m_FileRoot;
};

#endif
