/*
 * Checks that the fake manager, used through the ICfgManager interface, writes each call as text
 * into its own Calls list and into an optional shared timeline, and sends nothing to the shell or
 * the data store. It also hands back the store, shell and log it was built with, and its serial
 * check still refuses a non-digit.
 */
#include "ManagerDataStore.h"
#include "fakes/FakeCfgManager.h"
#include "fakes/FakeDataStore.h"
#include "fakes/CFakeShell.h"
#include "fakes/CFakeSystemLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(FakeCfgManagerTest, RecordsCallsAndRunsNothing)
{
    CFakeDataStore Store(ManagerDataStore::c_Objects, ManagerDataStore::c_ObjectCount);
    CFakeShell Shell;
    CFakeSystemLog Log;
    std::vector<std::string> Timeline;
    CFakeCfgManager Manager(&Store, &Shell, &Log);
    // The timeline pointer is set before any call, so every recorded call lands in it as well as
    // in Calls.
    Manager.pTimeline = &Timeline;
    ICfgManager& AsManager = Manager;

    AsManager.CheckConfig(false);
    AsManager.CheckNetwork(true);
    AsManager.Reconfigure("Ssid", "Key", false);
    AsManager.StartBridge();

    const std::vector<std::string> Expected = {"CheckConfig(false)", "CheckNetwork(true)",
                                               "Reconfigure(Ssid, Key, false)", "StartBridge()"};
    EXPECT_EQ(Expected, Manager.Calls);
    EXPECT_EQ(Expected, Timeline);
    EXPECT_TRUE(Shell.Events.empty());
    EXPECT_TRUE(Store.Events.empty());
    EXPECT_EQ(&Store, AsManager.GetDataStore());
    EXPECT_EQ(&Shell, AsManager.GetShell());
    EXPECT_EQ(&Log, AsManager.GetLog());
    EXPECT_TRUE(AsManager.IsSerialValid("12345678", 8));
    EXPECT_FALSE(AsManager.IsSerialValid("1234567a", 8));
}
