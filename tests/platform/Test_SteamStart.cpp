// The Steam layer's start, per-frame update and shut-down against the client library's double:
// the start-up table with its exact console lines, the interfaces asked for, callbacks and call
// results, and the shut-down order.
#include <sys/stat.h>

#include <memory>
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "platform/Steam_Callbacks.h"
#include "platform/Steam_Interface.h"
#include "platform/Steam_Services.h"
#include "platform/Test_SteamSupport.h"

namespace {

using steamtest::Library;

// Unlike a fixture that comes up started, this one leaves the start to the test, which can first
// script the double or choose what lies in the folder.
class SteamStart : public steamtest::SteamTest {
protected:
    // The library has to be in the folder before the start, because the start looks for it there
    // and tries just once.
    void Start(int32_t appId, Library library) {
        Place(library);
        Steam_Start(appId, folder_.Path());
    }
    bool AppIdFileExists() const {
        struct stat info;
        return stat(folder_.File("steam_appid.txt").c_str(), &info) == 0;
    }
};

// The console text of a full start, without the lines that depend on the app id's sign. The text
// is exact: the "being set to true" message has no line end, so the next Steam_Init follows on the
// same line. 39734314 is the low half of the double's 64-bit user id.
const char* const kStartedLines =
    "Steam_Init\n"
    "Steam - SteamAPI_InitSafe\n"
    "Steam - SteamClient()->SetWarningMessageHook()\n"
    "Steam - Steam_UserStats_Init()\n"
    "Steam - Steam_RemoteStorage_Init()\n"
    "Steam - Steam_Screenshots_Init()\n"
    "Steam - Steam_Friends_Init()\n"
    "Steam - Steam_UGC_Init()\n"
    "Logged in steam user id 39734314\n"
    "Found 0 subscribed items\n"
    "g_bSteamInitialised being set to trueSteam_Init\n"
    "LoadSteamLib and _steamInit both ok\n";

// Runs the start once for each row, then again to show that a start which was tried, even one that
// failed, blocks the next.
TEST_F(SteamStart, EachWayTheStartGoesPrintsItsLinesAndAnyLaterStartIsRefused) {
    // One row scripts the inputs (the id, the kind of library, whether SteamAPI_InitSafe succeeds)
    // and gives the expected console text and end state.
    struct Case {
        const char* what;
        int32_t appId;
        Library library;
        bool initSafe;
        std::string lines;  // after the app id's own lines
        bool started;
    };
    // Shared by the two rows without a library. The loader's message varies between systems, so it
    // appears as N.
    const std::string noLibrary =
        "Steam_Init\n"
        "ERROR: Failed to load libsteam_api.so error N\n"
        "Failed LoadSteamLib() call: Error loading libsteam_api.so\n"
        "SteamInit failed: Error loading libsteam_api.so\n";
    const Case cases[] = {
        {"no app id", 0, Library::Whole, true, "", false},
        {"no library", 480, Library::None, true, noLibrary, false},
        {"a negative id, no library", -777, Library::None, true, noLibrary, false},
        {"a library lacking two entry points", 480, Library::Partial, true,
         "Steam_Init\n"
         "ERROR: Failed to find function SteamAPI_RunCallbacks error N\n"
         "ERROR: Failed to find function SteamAPI_UnregisterCallResult error N\n"
         "Failed LoadSteamLib() call: Failed to find steam api functions\n"
         "SteamInit failed: Failed to find steam api functions\n",
         false},
        {"the client not running", 480, Library::Whole, false,
         "Steam_Init\n"
         "Steam - SteamAPI_InitSafe\n"
         "SteamAPI_InitSafe() failed\n"
         "Steam_Init\n"
         "SteamInit failed: Steam must be running to play this game (SteamAPI_InitSafe() failed)\n",
         false},
        {"started", 480, Library::Whole, true, kStartedLines, true},
        {"started by a negative id", -777, Library::Whole, true, kStartedLines, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows run inside one test, so the fixture is taken down and set up by hand to give
        // every row a layer that has not tried to start.
        TearDown();
        SetUp();
        // Files left by the row before would change the result: the first row places a whole
        // library, and the second must find none. Removing a file that is not there does no harm.
        unlink(folder_.File("libsteam_api.so").c_str());
        unlink(folder_.File("steam_appid.txt").c_str());
        // Set after SetUp and before the start, which is when the answer is read.
        double_.SetInitSafe(c.initSafe);
        const size_t mark = ConsoleMark();
        Start(c.appId, c.library);

        // A positive id prints the path of its file, a negative one prints its value without the
        // sign, and zero prints nothing at all.
        std::string expected;
        if (c.appId > 0) expected = "steamfile:" + folder_.File("steam_appid.txt") + "\n";
        if (c.appId < 0) expected = "Steam being initialised with appId 777\n";
        EXPECT_EQ(Console(mark), expected + c.lines);
        EXPECT_EQ(AppIdFileExists(), c.appId > 0);
        if (c.appId > 0) {
            EXPECT_EQ(qxtest::ReadFile(folder_.File("steam_appid.txt")), "480");
        }
        EXPECT_EQ(Steam_IsInitialised(), c.started);
        // A start that fails after opening the library closes it again, as the rows with the
        // partial library and the stopped client show.
        EXPECT_EQ(Steam_LibraryIsOpen(), c.started);
        if (c.appId == 0) {
            // With id 0 a whole library lies in the folder and is still not touched.
            EXPECT_EQ(double_.TakeLog(), "");
        }

        // A second start, after success or failure, only says so; without an id nothing was tried.
        const size_t again = ConsoleMark();
        Steam_Start(c.appId, folder_.Path());
        EXPECT_EQ(Console(again), c.appId == 0 ? "" : "Steam already initialised\n");
    }
}

TEST_F(SteamStart, AnUnwritableOrUnknownFolderIsReportedAndTheStartGoesOnToFail) {
    // An unknown program folder (empty) never puts the file or looks for the library at the root.
    for (const std::string& folder : {folder_.File("gone"), std::string()}) {
        SCOPED_TRACE(folder);
        TearDown();
        SetUp();
        // No library is placed for either folder, so the start must go on past the file error and
        // then fail on the library.
        Steam_Start(480, folder);
        EXPECT_EQ(Console(), "steamfile:" + folder + "/steam_appid.txt\n" + "Failed to open " + folder +
                                 "/steam_appid.txt\n" + "Steam_Init\n" +
                                 "ERROR: Failed to load libsteam_api.so error N\n" +
                                 "Failed LoadSteamLib() call: Error loading libsteam_api.so\n" +
                                 "SteamInit failed: Error loading libsteam_api.so\n");
    }
}

TEST_F(SteamStart, InterfacesAreAskedForInOrderAndModulesRegisterTheirCallbacks) {
    Start(480, Library::Whole);
    ASSERT_TRUE(Steam_IsInitialised());
    // The whole log is compared because the order is part of the contract: interfaces first, then
    // the warning hook, then the modules' callbacks. 7 and 9 are the double's user and pipe
    // handles; the utils interface takes the pipe alone.
    EXPECT_EQ(double_.TakeLog(),
              "SteamAPI_InitSafe\n"
              "SteamClient\n"
              "SteamAPI_GetHSteamUser\n"
              "SteamAPI_GetHSteamPipe\n"
              "GetISteamUser 7 9 SteamUser018\n"
              "GetISteamFriends 7 9 SteamFriends015\n"
              "GetISteamUtils 9 SteamUtils007\n"
              "GetISteamMatchmaking 7 9 SteamMatchMaking009\n"
              "GetISteamMatchmakingServers 7 9 SteamMatchMakingServers002\n"
              "GetISteamUserStats 7 9 STEAMUSERSTATS_INTERFACE_VERSION011\n"
              "GetISteamApps 7 9 STEAMAPPS_INTERFACE_VERSION007\n"
              "GetISteamNetworking 7 9 SteamNetworking005\n"
              "GetISteamRemoteStorage 7 9 STEAMREMOTESTORAGE_INTERFACE_VERSION013\n"
              "GetISteamScreenshots 7 9 STEAMSCREENSHOTS_INTERFACE_VERSION002\n"
              "GetISteamHTTP 7 9 STEAMHTTP_INTERFACE_VERSION002\n"
              "GetISteamUnifiedMessages 7 9 STEAMUNIFIEDMESSAGES_INTERFACE_VERSION001\n"
              "GetISteamController 7 9 SteamController003\n"
              "GetISteamUGC 7 9 STEAMUGC_INTERFACE_VERSION007\n"
              "GetISteamAppList 7 9 STEAMAPPLIST_INTERFACE_VERSION001\n"
              "GetISteamMusic 7 9 STEAMMUSIC_INTERFACE_VERSION001\n"
              "GetISteamMusicRemote 7 9 STEAMMUSICREMOTE_INTERFACE_VERSION001\n"
              "GetISteamHTMLSurface 7 9 STEAMHTMLSURFACE_INTERFACE_VERSION_003\n"
              "GetISteamInventory 7 9 STEAMINVENTORY_INTERFACE_V001\n"
              "GetISteamVideo 7 9 STEAMVIDEO_INTERFACE_V001\n"
              "SteamClient\n"
              "SetWarningMessageHook\n"
              "SteamAPI_RegisterCallback 1102\n"
              "SteamAPI_RegisterCallback 1103\n"
              "SteamAPI_RegisterCallback 1101\n"
              "RequestCurrentStats\n"
              "SteamAPI_RegisterCallback 2302\n"
              "HookScreenshots true\n"
              "SteamAPI_RegisterCallback 331\n"
              "SteamAPI_RegisterCallback 1321\n"
              "SteamAPI_RegisterCallback 1322\n"
              "SteamAPI_RegisterCallback 3405\n");
    // Goes through the whole enumeration, so an interface added there without being fetched fails
    // here.
    for (int32_t i = 0; i < eSteamInterfaceCount; ++i) EXPECT_NE(Steam_GetInterface(SteamInterface(i)), nullptr) << i;

    // Modules stop in their start's order, before the library; then it is let go.
    Steam_Shutdown();
    // SteamAPI_Shutdown must come last, since every unregister call still goes through the
    // library.
    EXPECT_EQ(double_.TakeLog(),
              "SteamAPI_UnregisterCallback 1102\n"
              "SteamAPI_UnregisterCallback 1103\n"
              "SteamAPI_UnregisterCallback 1101\n"
              "SteamAPI_UnregisterCallback 2302\n"
              "SteamAPI_UnregisterCallback 331\n"
              "SteamAPI_UnregisterCallback 1321\n"
              "SteamAPI_UnregisterCallback 1322\n"
              "SteamAPI_UnregisterCallback 3405\n"
              "SteamAPI_Shutdown\n");
    EXPECT_NE(Console().find("LoadSteamLib and _steamInit both ok\nSteam_Shutdown\n"), std::string::npos);
    EXPECT_FALSE(Steam_IsInitialised());
    EXPECT_FALSE(Steam_LibraryIsOpen());
    // The pointers are dropped at the shut-down, so no caller can reach an interface of a closed
    // library.
    EXPECT_EQ(Steam_GetInterface(eSteamUser), nullptr);

    // Stopped is stopped: neither the update nor a second shut-down calls anything.
    Steam_Update();
    Steam_Shutdown();
    EXPECT_EQ(double_.TakeLog(), "");
}

TEST_F(SteamStart, AMissingInterfaceEndsTheFetchButNotTheStart) {
    // The third interface asked for comes back null, which leaves two fetched before it.
    double_.SetNullInterface("SteamUtils007");
    Start(480, Library::Whole);
    ASSERT_TRUE(Steam_IsInitialised());
    const std::string log = double_.TakeLog();
    // The log goes straight from the failed request to the warning hook, so no later interface is
    // asked for.
    EXPECT_NE(log.find("GetISteamUtils 9 SteamUtils007\nSteamClient\nSetWarningMessageHook\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("SteamMatchMaking009"), std::string::npos) << log;
    EXPECT_NE(Steam_GetInterface(eSteamUser), nullptr);
    EXPECT_NE(Steam_GetInterface(eSteamFriends), nullptr);
    // Starts at the one that failed: it and everything after it stay null, while the two before it
    // are kept.
    for (int32_t i = eSteamUtils; i < eSteamInterfaceCount; ++i) EXPECT_EQ(Steam_GetInterface(SteamInterface(i)), nullptr) << i;
}

TEST_F(SteamStart, WithoutAClientNothingIsCalledThroughIt) {
    // The library starts but hands out no client object, so there is nothing to ask for interfaces
    // or to give the hook to.
    double_.SetNoClient(true);
    Start(480, Library::Whole);
    // The start still counts as done, so code that uses an interface has to allow for a null one.
    ASSERT_TRUE(Steam_IsInitialised());
    const std::string log = double_.TakeLog();
    EXPECT_EQ(log.find("GetISteam"), std::string::npos) << log;
    EXPECT_EQ(log.find("SetWarningMessageHook"), std::string::npos) << log;
    for (int32_t i = 0; i < eSteamInterfaceCount; ++i) EXPECT_EQ(Steam_GetInterface(SteamInterface(i)), nullptr) << i;
}

TEST_F(SteamStart, TheUpdateRunsTheCallbacksOnceAFrameWhileStarted) {
    // Before any start, the update and the shut-down do nothing and print nothing.
    Steam_Update();
    Steam_Shutdown();
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(double_.TakeLog(), "");

    Start(480, Library::Whole);
    double_.TakeLog();
    std::vector<int32_t> seen;
    // Callback 331 with a payload of one byte. The handler notes each value it gets, so a repeated
    // delivery would show as a second entry.
    Steam_Callback overlay(331, 1, [&](const void* result) { seen.push_back(*static_cast<const uint8_t*>(result)); });
    const uint8_t active = 1;
    double_.Post(331, 0, &active, 1);
    EXPECT_TRUE(seen.empty());  // only inside the update
    Steam_Update();
    // The second update runs the callbacks again but finds the queue empty, which is why one value
    // is seen against two runs in the log.
    Steam_Update();
    EXPECT_EQ(seen, std::vector<int32_t>{1});
    EXPECT_EQ(double_.TakeLog(),
              "SteamAPI_RegisterCallback 331\n"
              "SteamAPI_RunCallbacks\n"
              "SteamAPI_RunCallbacks\n");
}

TEST_F(SteamStart, TheLibrarysWarningsReachTheConsoleAsTheyCome) {
    Start(480, Library::Whole);
    const std::string before = Console();
    // No update is needed: the hook prints at once. The percent sign must come through as it is,
    // so the text cannot be used as a format string.
    double_.Warn(1, "low disk: 5% left\n");
    EXPECT_EQ(Console(), before + "low disk: 5% left\n");
}

TEST_F(SteamStart, CallResultsAreBoundReboundAndIgnoredForOtherHandles) {
    Start(480, Library::Whole);
    double_.TakeLog();
    struct Delivery {
        int32_t value;
        bool ioFailure;
    };
    std::vector<Delivery> got;
    // Waits for result 1104 with a payload of 4 bytes, read back as one integer, and notes whether
    // the transfer failed.
    Steam_CallResult result(1104, 4, [&](const void* bytes, bool io) {
        got.push_back({*static_cast<const int32_t*>(bytes), io});
    });
    result.Bind(0);  // a refused call binds nothing
    EXPECT_FALSE(result.IsBound());
    result.Bind(5);
    // Binding again while handle 5 is waiting lets go of 5 before 6 is registered, so one object
    // never waits on two calls.
    result.Bind(6);
    EXPECT_EQ(double_.TakeLog(),
              "SteamAPI_RegisterCallResult 1104 5\n"
              "SteamAPI_UnregisterCallResult 1104 5\n"
              "SteamAPI_RegisterCallResult 1104 6\n");

    // Different values for the old and the new handle, so the one that arrives shows which
    // delivery got through.
    const int32_t stale = 11, fresh = 22;
    double_.Post(1104, 5, &stale, 4);
    double_.Post(1104, 6, &fresh, 4, true);
    Steam_Update();
    // The result for handle 5 was dropped. The one for 6 arrives together with its failure flag.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value, 22);
    EXPECT_TRUE(got[0].ioFailure);
    EXPECT_FALSE(result.IsBound());  // a delivery ends the binding: nothing to undo later
    double_.TakeLog();

    // A handler may bind again (a retry) or destroy its owner from inside its delivery.
    int32_t deliveries = 0;
    // Declared before the object is made, because the handler refers to this pointer from inside
    // its own call.
    std::unique_ptr<Steam_CallResult> handler;
    handler = std::make_unique<Steam_CallResult>(1106, 4, [&](const void*, bool) {
        if (++deliveries == 1) {
            handler->Bind(8);
        } else {
            // Destroys the object whose handler is running, so the delivery must not touch that
            // object after the handler returns.
            handler.reset();
        }
    });
    handler->Bind(7);
    double_.Post(1106, 7, &fresh, 4);
    Steam_Update();
    // Handle 8 was bound during the first delivery, and that binding must outlast it for this
    // result to arrive.
    double_.Post(1106, 8, &fresh, 4);
    Steam_Update();
    EXPECT_EQ(deliveries, 2);
    EXPECT_EQ(handler, nullptr);
    // No unregister line appears: each delivery had already ended its binding before the handler
    // bound again or destroyed the object.
    EXPECT_EQ(double_.TakeLog(),
              "SteamAPI_RegisterCallResult 1106 7\n"
              "SteamAPI_RunCallbacks\n"
              "SteamAPI_RegisterCallResult 1106 8\n"
              "SteamAPI_RunCallbacks\n");

    // One destroyed while bound is unbound first.
    {
        // The inner block ends the object's life while handle 9 is still waiting, so its
        // destructor is what makes the unregister call.
        Steam_CallResult waiting(1107, 4, [](const void*, bool) {});
        waiting.Bind(9);
    }
    EXPECT_EQ(double_.TakeLog(),
              "SteamAPI_RegisterCallResult 1107 9\n"
              "SteamAPI_UnregisterCallResult 1107 9\n");
}

// An owner may outlive the layer. Its handler is still bound when the library closes, and
// destroying it later must not call into the closed library.
TEST_F(SteamStart, HandlersLeftWaitingAtShutDownAreDestroyedSafelyAfterIt) {
    Start(480, Library::Whole);
    auto waiting = std::make_unique<Steam_CallResult>(1104, 4, [](const void*, bool) {});
    waiting->Bind(3);
    Steam_Shutdown();
    // Drops what the shut-down logged, so that any entry found below could come from the
    // destructor alone.
    double_.TakeLog();
    waiting.reset();  // the library is gone: nothing is called
    EXPECT_EQ(double_.TakeLog(), "");
}

}  // namespace
