// Shared by the Steam layer's tests: the client library's double placed as "libsteam_api.so" in a
// private stand-in for the program's folder, its controls, and a fixture that starts from a fresh
// process's state.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/Test_Support.h"
#include "core/Thread_Lock.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "platform/Function_Steam.h"
#include "platform/Steam_Services.h"
#include "runner/Async_Requests.h"
#include "os/OS_DynLib.h"
#include "platform/Test_PlatformSupport.h"

namespace steamtest {

// The double's controls, reached through its own handle: the loader hands the layer the same
// library, so both see one state.
class SteamDouble {
public:
    explicit SteamDouble(const char* path) : lib_(OS_DynLibOpen(path)) { EXPECT_NE(lib_, nullptr) << path; }
    ~SteamDouble() { OS_DynLibClose(lib_); }
    SteamDouble(const SteamDouble&) = delete;
    SteamDouble& operator=(const SteamDouble&) = delete;

    void Reset() { Get<void (*)()>("SteamDouble_Reset")(); }
    void SetInitSafe(bool succeeds) { Get<void (*)(bool)>("SteamDouble_SetInitSafe")(succeeds); }
    void SetNoClient(bool none) { Get<void (*)(bool)>("SteamDouble_SetNoClient")(none); }
    void SetNullInterface(const char* version) { Get<void (*)(const char*)>("SteamDouble_SetNullInterface")(version); }
    std::string TakeLog() { return Get<const char* (*)()>("SteamDouble_TakeLog")(); }
    void Post(int32_t id, uint64_t call, const void* bytes, int32_t size, bool ioFailure = false) {
        Get<void (*)(int32_t, uint64_t, const void*, int32_t, bool)>("SteamDouble_Post")(id, call, bytes, size,
                                                                                        ioFailure);
    }
    void Set(const std::string& name, const std::string& value) {
        Get<void (*)(const char*, const char*)>("SteamDouble_Set")(name.c_str(), value.c_str());
    }
    // The cloud file's bytes ("(none)" when missing) and the platforms it is synced to.
    std::string CloudFile(const char* name, uint32_t* synced = nullptr) {
        return Get<const char* (*)(const char*, uint32_t*)>("SteamDouble_CloudFile")(name, synced);
    }
    template <class T>
    void PostResult(int32_t id, uint64_t call, const T& result, bool ioFailure = false) {
        Post(id, call, &result, int32_t(sizeof result), ioFailure);
    }
    void Warn(int32_t severity, const char* text) { Get<void (*)(int32_t, const char*)>("SteamDouble_Warn")(severity, text); }

private:
    template <class Fn>
    Fn Get(const char* name) {
        void* address = OS_DynLibSymbol(lib_, name);
        EXPECT_NE(address, nullptr) << name;
        return reinterpret_cast<Fn>(address);
    }
    OS_DynLib* lib_;
};

enum class Library { None, Whole, Partial };

// A fresh layer, and a program folder holding the chosen library.
class SteamTest : public platformtest::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        double_.Reset();
        start_ = ConsoleMark();
    }
    void Place(Library library) {
        if (library == Library::None) return;
        const char* built = library == Library::Whole ? QX_STEAM_DOUBLE : QX_STEAM_DOUBLE_PARTIAL;
        ASSERT_EQ(symlink(built, folder_.File("libsteam_api.so").c_str()), 0);
    }
    // The console since the set-up, or from a mark on, with the system's error numbers (the
    // loader's choice) as "N".
    std::string Console() const { return Console(start_); }
    std::string Console(size_t from) const {
        std::string text = console_.Text().substr(from);
        const std::string mark = " error ";
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
            const size_t digits = at + mark.size();
            const size_t end = text.find_first_not_of("-0123456789", digits);
            if (end != digits) text.replace(digits, end - digits, "N");
        }
        return text;
    }
    size_t ConsoleMark() const { return console_.Text().size(); }

    size_t start_ = 0;
    qxtest::TempDir folder_;
    SteamDouble double_{QX_STEAM_DOUBLE};
};

// A ds map's entries sorted by key, "key=value" joined by ", "; int64 values as "i64:N".
inline std::string DescribeMap(int32_t index) {
    const CDS_Map* map = DS_GetMap(index);
    if (!map) return "(no map)";
    std::vector<std::string> entries;
    for (const ScriptValue* key = map->FindFirstKey(); key; key = map->FindNextKey(*key)) {
        const ScriptValue& value = map->Find(*key)->value;
        std::string shown;
        if (value.Kind() == VALUE_STRING) {
            shown = value.GetText() ? value.GetText() : "";
        } else if (value.Kind() == VALUE_INT64) {
            shown = "i64:" + std::to_string(value.i64);
        } else {
            char number[64];
            std::snprintf(number, sizeof number, "%.17g", value.real);
            shown = number;
        }
        entries.push_back(std::string(key->GetText() ? key->GetText() : "?") + "=" + shown);
    }
    std::sort(entries.begin(), entries.end());
    std::string text;
    for (const std::string& entry : entries) text += (text.empty() ? "" : ", ") + entry;
    return text;
}

// The layer started on the whole double, its builtins registered and its start's log taken.
class StartedSteam : public SteamTest {
protected:
    void SetUp() override {
        SteamTest::SetUp();
        // Builtins run on the main thread, where requests join the list at once.
        Thread_MarkMainThread();
        Place(Library::Whole);
        Steam_Start(480, folder_.Path());
        ASSERT_TRUE(Steam_IsInitialised());
        Steam_RegisterFunctions();
        double_.TakeLog();
        mark_ = ConsoleMark();
    }
    // The console since the last look.
    std::string NewConsole() {
        const std::string text = Console(mark_);
        mark_ = ConsoleMark();
        return text;
    }
    // The Steam events ready for delivery, in list order, each as its map; they are taken.
    std::vector<std::string> TakeEvents() {
        std::vector<std::string> events;
        Async_ForEachRequest([&](HTTP_REQ_CONTEXT* request) {
            if (request->m_status != ASYNC_STATUS_COMPLETE) return false;
            int32_t map = -1;
            if (request->m_pResult(request, request->m_pUserData, &map) == ASYNC_STEAM) {
                events.push_back(DescribeMap(map));
            }
            if (map >= 0) DS_MapDestroy(map);
            return false;
        });
        return events;
    }
    size_t mark_ = 0;
};

}  // namespace steamtest
