// The user's language and region from the locale, and the system's version from the kernel's.
#include <gtest/gtest.h>

#include <optional>

#include "os/OS_System.h"
#include "os/Test_OSEnv.h"
#include "platform/Platform_Layer.h"
#include "platform/Platform_Locale.h"

// Checks how locale text becomes language and region codes, and how a kernel release becomes a
// version number. Tables of inputs go first through the functions that parse text, then through
// the ones that read the environment or the running system. The last test covers answers that are
// fixed or that fall back when there is no display.
TEST(PlatformLocale, LocaleSettingsGiveTheLanguageAndRegionCodes) {
    struct Case {
        const char* locale;
        const char* language;
        const char* region;
    };
    // The encoding and the modifier are cut off and the region is put in capitals. The two codes
    // are found separately: fa_IR has no known language but keeps IR.
    const Case cases[] = {
        {"da_DK.UTF-8", "da", "DK"},
        {"cs_CZ", "cs", "CZ"},
        {"en_GB.ISO-8859-15@euro", "en", "GB"},
        {"pt_br", "pt", "BR"},
        {"de", "de", ""},
        {"ca_ES@valencia", "ca", "ES"},
        // Languages the table holds under another code or a shared identifier.
        {"nb_NO.UTF-8", "no", "NO"},
        {"nn_NO", "no", "NO"},
        {"sr_RS@latin", "hr", "RS"},
        {"hsb_DE.UTF-8", "dsb", "DE"},
        {"km_KH", "kh", "KH"},
        {"se_NO", "smn", "NO"},
        // No language, or one the table does not hold.
        {"C", "--", ""},
        {"C.UTF-8", "--", ""},
        {"POSIX", "--", ""},
        {"", "--", ""},
        {"fa_IR", "--", "IR"},
        {"xx_YY", "--", "YY"},
    };
    for (const Case& c : cases) {
        const PlatformLocaleCodes codes = Platform_LocaleCodes(c.locale);
        EXPECT_STREQ(codes.language, c.language) << c.locale;
        EXPECT_EQ(codes.region, c.region) << c.locale;
    }
}

TEST(PlatformLocale, TheTableAnswersByPrimaryIdentifierFirstEntryWinning) {
    // Related languages can share an identifier, and the first entry then answers. That is why 46
    // gives dsb and hsb_DE above does too. Unknown and negative identifiers give "--".
    const std::pair<int32_t, const char*> cases[] = {
        {6, "da"}, {5, "cs"}, {9, "en"}, {46, "dsb"}, {3, "ca"}, {20, "no"}, {106, "yo"}, {0, "--"}, {41, "--"}, {-1, "--"},
    };
    for (const auto& [id, code] : cases) EXPECT_STREQ(Platform_LanguageForId(id), code) << id;
}

TEST(PlatformLocale, TheMessagesLocaleIsFoundAsPosixLooksItUp) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const char* language;
        const char* region;
    };
    // LC_ALL comes before LC_MESSAGES, and LC_MESSAGES before LANG. A variable that is set but
    // empty is passed over like one that is unset.
    const Case cases[] = {
        {nullptr, nullptr, "fr_CA.UTF-8", "fr", "CA"},
        {nullptr, "it_IT", "fr_CA.UTF-8", "it", "IT"},
        {"ja_JP", "it_IT", "fr_CA.UTF-8", "ja", "JP"},
        {"", "", "ko_KR", "ko", "KR"},
        {nullptr, nullptr, nullptr, "--", ""},
    };
    for (const Case& c : cases) {
        // The three guards live to the end of the loop body, so both lookups see this row's
        // environment.
        ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
        EXPECT_STREQ(Platform_GetLanguage(), c.language) << (c.lang ? c.lang : "(none)");
        EXPECT_EQ(Platform_GetRegion(), c.region) << (c.lang ? c.lang : "(none)");
    }
}

TEST(PlatformLayer, TheSystemVersionComesFromTheKernelRelease) {
    // The version is major * 65536 + minor, so 5.15 gives 327680 + 15 = 327695, and whatever
    // follows the minor number is ignored. A missing minor, leading text or a number too large
    // gives -1.
    const std::pair<const char*, double> cases[] = {
        {"6.1.0-13-amd64", 6 * 65536 + 1},
        {"5.15.90.1-microsoft-standard-WSL2", 5 * 65536 + 15},
        {"4.19", 4 * 65536 + 19},
        {"6", -1},
        {"6.", -1},
        {"", -1},
        {"linux-6.1", -1},
        {"99999999999.1", -1},
    };
    for (const auto& [release, version] : cases) EXPECT_EQ(Platform_VersionFromRelease(release), version) << release;

    const std::optional<std::string> release = OS_KernelRelease();
    ASSERT_TRUE(release);
    EXPECT_EQ(Platform_GetOSVersion(), Platform_VersionFromRelease(*release));
    // Anything above 65536 is newer than 1.0, which also rules out the failure value -1.
    EXPECT_GT(Platform_GetOSVersion(), 65536);
}

TEST(PlatformLayer, FixedAnswersAndTheDensityWithoutADisplay) {
    EXPECT_EQ(Platform_GetDevice(), -1);
    EXPECT_EQ(Platform_GetCPUDetails(), 0);
    // No video subsystem runs in these tests, so there is no display to ask.
    EXPECT_EQ(Platform_GetDpiX(), 96);
    EXPECT_EQ(Platform_GetDpiY(), 96);
}
