#ifndef TESTS_T6MANAGER_T6MANAGERFIXTURE_H
#define TESTS_T6MANAGER_T6MANAGERFIXTURE_H

#include "ManagerDataStore.h"
#include "Options.h"
#include "T6Manager.h"
#include "fakes/CRecordingSocketMaster.h"
#include "fakes/FakeCfgManager.h"
#include "fakes/CFakeTimeOfDayClock.h"
#include "fakes/FakeDataStore.h"
#include "fakes/FakeI2CDrv.h"
#include "fakes/CFakeShell.h"
#include "fakes/CFakeSystemLog.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The fake store, also writing each call into the timeline that the
// configuration manager and the shell write to, a failed read or write marked
// " failed".
class CTimelineStore : public CFakeDataStore
{
public:
    CTimelineStore(const std::vector<DataStore::DataObject_T>& Table, std::vector<std::string>& Timeline)
        : CFakeDataStore(Table.data(), Table.size()), m_Timeline(Timeline)
    {
    }

    DataStore::Result_T Write(uint32_t ObjectID, const void* pData, size_t SizeBytes, uint32_t Index) override
    {
        return _Mirror(CFakeDataStore::Write(ObjectID, pData, SizeBytes, Index));
    }

    DataStore::Result_T Read(uint32_t ObjectID, void* pBuffer, size_t BufferSizeBytes, uint32_t Index) override
    {
        return _Mirror(CFakeDataStore::Read(ObjectID, pBuffer, BufferSizeBytes, Index));
    }

    DataStore::Result_T Process() override { return _Mirror(CFakeDataStore::Process()); }
    DataStore::Result_T RestoreDefaults() override { return _Mirror(CFakeDataStore::RestoreDefaults()); }

private:
    DataStore::Result_T _Mirror(DataStore::Result_T Result)
    {
        m_Timeline.push_back(Events.back() + (Result == DataStore::e_Result_Success ? "" : " failed"));
        return Result;
    }

    std::vector<std::string>& m_Timeline;
};

// A shell that also writes "run <command>" and "sleep <n>" into the timeline
// that the store and the configuration manager write to.
class CTimelineShell : public CFakeShell
{
public:
    explicit CTimelineShell(std::vector<std::string>& Timeline) : m_Timeline(Timeline) {}

    std::string RunCommand(const std::string& Command) override
    {
        m_Timeline.push_back("run " + Command);
        return CFakeShell::RunCommand(Command);
    }

    void Sleep(unsigned Seconds) override
    {
        m_Timeline.push_back("sleep " + std::to_string(Seconds));
        CFakeShell::Sleep(Seconds);
    }

private:
    std::vector<std::string>& m_Timeline;
};

// A socket master that also writes each send into the timeline, as
// "status <n>" for an update status and "send <id>" for anything else, and
// keeps its own list of sends that a test may clear. OnProcess, when set, runs
// inside ProcessSockets: the place where datagrams arrive.
class CTimelineSocketMaster : public CRecordingSocketMaster
{
public:
    explicit CTimelineSocketMaster(std::vector<std::string>& Timeline) : m_Timeline(Timeline) {}

    bool SendTo(int Socket, Datagram_t& Datagram) override
    {
        const std::vector<uint8_t>& Data = Datagram.Data;
        char Line[32] = "send";
        if (Data.size() >= 4)
        {
            const unsigned Id = Data[0] | (Data[1] << 8) | (Data[2] << 16) | (static_cast<unsigned>(Data[3]) << 24);
            if (Id == 4 && Data.size() >= 12)
                std::snprintf(Line, sizeof Line, "status %u", static_cast<unsigned>(Data[8]));
            else
                std::snprintf(Line, sizeof Line, "send 0x%x", Id);
        }
        m_Timeline.push_back(Line);
        const bool bResult = CRecordingSocketMaster::SendTo(Socket, Datagram);
        Sent.push_back(Sends().back());
        return bResult;
    }

    void ProcessSockets(int TimeoutSeconds) override
    {
        CRecordingSocketMaster::ProcessSockets(TimeoutSeconds);
        if (OnProcess)
            OnProcess();
    }

    std::vector<Send_t> Sent;
    std::function<void()> OnProcess;

private:
    std::vector<std::string>& m_Timeline;
};

// The manager owns its socket master and clock; these hand every call on to
// the fixture's, which outlive each manager a test makes (and so see its
// last calls, and keep their knobs across managers).
class CLentSocketMaster : public ISocketMaster
{
public:
    explicit CLentSocketMaster(ISocketMaster& Target) : m_Target(Target) {}

    int GetUDPSocket(IFDetails_t Interface, IPEndpoint_t Bind, uint32_t Roles, IRxHandler* pHandler) override
    {
        return m_Target.GetUDPSocket(Interface, Bind, Roles, pHandler);
    }
    bool ReleaseUDPSocket(int Socket) override { return m_Target.ReleaseUDPSocket(Socket); }
    void ProcessSockets(int TimeoutSeconds) override { m_Target.ProcessSockets(TimeoutSeconds); }
    bool SendTo(int Socket, Datagram_t& Datagram) override { return m_Target.SendTo(Socket, Datagram); }
    void Forward(int Socket, Datagram_t& Datagram) override { m_Target.Forward(Socket, Datagram); }
    bool SetTxLoopback(int Socket) override { return m_Target.SetTxLoopback(Socket); }
    void Deregister(IRxHandler* pHandler) override { m_Target.Deregister(pHandler); }

private:
    ISocketMaster& m_Target;
};

class CLentTimeOfDayClock : public ITimeOfDayClock
{
public:
    explicit CLentTimeOfDayClock(ITimeOfDayClock& Target) : m_Target(Target) {}

    TimeOfDay_t Now() override { return m_Target.Now(); }

private:
    ITimeOfDayClock& m_Target;
};

// The sensor at address 77 answers Read with Reading; everything else is the
// recording fake bus.
class CSensorBus : public CFakeI2CDrv
{
public:
    uint32_t Read(uint16_t Address, uint8_t* pBuffer, size_t SizeBytes) override
    {
        const uint32_t Result = CFakeI2CDrv::Read(Address, pBuffer, SizeBytes);
        if (Result == e_I2C_Success)
            for (size_t i = 0; i < SizeBytes && i < Reading.size(); ++i)
                pBuffer[i] = Reading[i];
        return Result;
    }

    std::array<uint8_t, 2> Reading{0x12, 0x34};
};

inline std::vector<uint8_t> Text(const std::string& Value)
{
    return std::vector<uint8_t>(Value.begin(), Value.end());
}

// A manager on fakes: the wired interface 192.0.2.10/24, the default node id,
// the command line's defaults, a store of the manager's objects holding the
// module's identity (and one object of three elements, 0x28000020), and its
// fixed files in a scratch directory.
class T6ManagerFixture : public ::testing::Test
{
protected:
    static constexpr uint32_t c_Wired = 0xC000020A;
    static constexpr uint32_t c_DefaultNodeId = 0xCBC00000;
    // The node id of TLA serial "03512345": month 3, year 5, sequence 1234.
    static constexpr uint32_t c_SerialNodeId = 0xCBC4D235;
    static constexpr int c_TxSocket = 3;
    static constexpr int c_CtrlSocket = 4;
    const IPEndpoint_t c_Display{0xC0000214, 40000}; // 192.0.2.20
    const IPEndpoint_t c_Announce{0xE0000001, 5800};
    const IPEndpoint_t c_Data{0xE8000100, 5190};

    T6ManagerFixture()
    {
        const char* Args[] = {"T6Manager"};
        VexOptions::ProcessOptions(1, Args, ManagerOptions::OptionTable, ManagerOptions::c_OptionCount, &Options);
        Store.Objects[ManagerDataStore::c_Object_SerialType1] = Text("11111111");
        Store.Objects[ManagerDataStore::c_Object_TLASerial] = Text("03512345");
        Store.Objects[ManagerDataStore::c_Object_PSUSerial] = Text("22222222");
        Store.Objects[ManagerDataStore::c_Object_MACType1] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
        Store.Objects[ManagerDataStore::c_Object_MACType2] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5F};
        Store.Objects[ManagerDataStore::c_Object_LanSettings] = {0xC0, 0x00, 0x02, 0x0A, 0xFF, 0xFF, 0xFF, 0x00};
        Store.Objects[0x28000020] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        Cfg.pTimeline = &Timeline;
        Clock.Time = TimeOfDay_t{1700000000, 250000};
        std::filesystem::create_directory(Scratch / "etc");
    }

    void Create(uint32_t NodeId = c_DefaultNodeId)
    {
        pManager = std::make_unique<CT6Manager>(IFDetails_t{c_Wired, 0xFFFFFF00}, NodeId, Options, &Cfg, pI2cBus,
                                                std::make_unique<CLentSocketMaster>(Sockets),
                                                std::make_unique<CLentTimeOfDayClock>(Clock), Scratch.Root());
    }

    // Constructed and initialised, with everything recorded so far forgotten.
    void Start()
    {
        Create();
        pManager->Initialise();
        Forget();
    }

    void Forget()
    {
        Timeline.clear();
        Log.Lines.clear();
        Shell.Events.clear();
        Sockets.Sent.clear();
    }

    bool Receive(const std::vector<uint8_t>& Bytes)
    {
        Datagram_t Datagram;
        Datagram.Valid = true;
        Datagram.Data = Bytes;
        Datagram.From = c_Display;
        Datagram.To = IPEndpoint_t{c_Wired, 5190};
        return pManager->OnRx(Datagram);
    }

    std::vector<uint32_t> SentStatuses() const
    {
        std::vector<uint32_t> Statuses;
        for (const auto& Send : Sockets.Sent)
            if (Send.Datagram.Data.size() == 16 && Send.Datagram.Data[0] == 4)
                Statuses.push_back(Send.Datagram.Data[8]);
        return Statuses;
    }

    static std::vector<DataStore::DataObject_T> ObjectTable()
    {
        std::vector<DataStore::DataObject_T> Table(ManagerDataStore::c_Objects,
                                                   ManagerDataStore::c_Objects + ManagerDataStore::c_ObjectCount);
        Table.push_back({0x28000020, 4, 3, {DataStore::e_Storage_Unprotected, ManagerDataStore::c_NVMDeviceID, 0x100}});
        return Table;
    }

    std::vector<std::string> Timeline;
    CTimelineStore Store{ObjectTable(), Timeline};
    CTimelineShell Shell{Timeline};
    CFakeSystemLog Log;
    Options_t Options;
    CFakeCfgManager Cfg{&Store, &Shell, &Log};
    CTimelineSocketMaster Sockets{Timeline};
    CSensorBus Sensor;
    II2CDrv* pI2cBus = &Sensor;
    CFakeTimeOfDayClock Clock;
    // Under the current directory (the build tree when ctest runs the test);
    // the manager's fixed files are kept below it, in its "etc" folder.
    CScratchDirectory Scratch{std::filesystem::current_path()};
    std::unique_ptr<CT6Manager> pManager;
};

#endif
