#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <thread>

#include "Test_MathCall.h"

namespace {

// Sets LC_ALL, which names the user's locale, for one test and puts the old value back.
class StringCase : public BuiltinCallTest {
protected:
    void SetUp() override {
        BuiltinCallTest::SetUp();
        const char* old = std::getenv("LC_ALL");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
    }
    void TearDown() override {
        if (hadOld_)
            setenv("LC_ALL", old_.c_str(), 1);
        else
            unsetenv("LC_ALL");
        BuiltinCallTest::TearDown();
    }
    static void UserLocale(const char* name) { setenv("LC_ALL", name, 1); }

private:
    bool hadOld_ = false;
    std::string old_;
};

TEST_F(StringCase, MapsNonAsciiLettersInTheUsersLocale) {
    UserLocale("C.UTF-8");
    EXPECT_EQ(CallText("string_upper", {Str("h\xC3\xA9llo w\xC3\xB6rld \xE2\x82\xAC 1")}),
              "H\xC3\x89LLO W\xC3\x96RLD \xE2\x82\xAC 1");
    EXPECT_EQ(CallText("string_lower", {Str("\xC3\x80\xC3\x89 ABC \xCE\xA3")}), "\xC3\xA0\xC3\xA9 abc \xCF\x83");
    // Characters of different lengths in their two cases: U+0131 (dotless i, two bytes) upper
    // cases to 'I' (one byte), so the result is shorter than the text.
    EXPECT_EQ(CallText("string_upper", {Str("\xC4\xB1x")}), "IX");
}

TEST_F(StringCase, TheCLocaleMapsOnlyAsciiLetters) {
    for (const char* name : {"C", "xx_NOWHERE.UTF-8"}) {  // the second names no locale: "C" rules
        UserLocale(name);
        EXPECT_EQ(CallText("string_upper", {Str("h\xC3\xA9llo")}), "H\xC3\xA9LLO") << name;
        EXPECT_EQ(CallText("string_lower", {Str("\xC3\x89T\xC3\x89")}), "\xC3\x89t\xC3\x89") << name;
    }
}

// The user's locale is a per-call object: the process stays in "C" and another thread running
// meanwhile never sees a non-ASCII case mapping.
TEST_F(StringCase, TheProcessLocaleNeverChanges) {
    UserLocale("C.UTF-8");
    std::atomic<bool> stop{false};
    std::atomic<int> foreignMappings{0};
    std::thread watcher([&] {
        while (!stop.load()) {
            if (std::towupper(0xE9) != 0xE9) ++foreignMappings;
        }
    });
    for (int k = 0; k < 300; ++k) CallText("string_upper", {Str("\xC3\xA9")});
    stop = true;
    watcher.join();
    EXPECT_EQ(foreignMappings.load(), 0);
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

}  // namespace
