// Shared by the Steam layer's tests: the client library's double placed as "libsteam_api.so" in a
// private stand-in for the program's folder, its controls, and a fixture that starts from a fresh
// process's state.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <string>

#include "common/Test_Support.h"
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

}  // namespace steamtest
