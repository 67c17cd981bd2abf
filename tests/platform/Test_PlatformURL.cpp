// Opening URLs and the game's files: what reaches the desktop opener, as one argument and never
// through a shell, and what is refused before it.
#include <filesystem>

#include "common/Test_BuiltinCall.h"
#include "common/Test_Opener.h"
#include "core/Error_Runtime.h"
#include "data/LoadSave_Paths.h"
#include "platform/Platform_Layer.h"
#include "platform/Test_PlatformSupport.h"

namespace {

using calltest::Num;
using calltest::Str;

class PlatformURL : public platformtest::PlatformTest {
protected:
    // The base goes first because it resets the modules; folders set before that could be lost
    // again.
    void SetUp() override {
        PlatformTest::SetUp();
        LoadSave_SetSavePrePend(save_.Path());
        LoadSave_SetBundleDirectory(bundle_.Path());
    }

    // Gives only the number the builtin answers. Whether an error was raised has to be read
    // separately.
    double UrlOpen(const char* name, const char* text) {
        calltest::Call call(name, {Str(text)});
        return call.Result().real;
    }

    // Sends a last URL through and answers the log once it arrives, so that everything tried
    // before it has either reached the opener or never will.
    std::string LogAfterSentinel() {
        // The opener runs on its own, so a missing log line right after a call proves nothing yet.
        // This URL must be accepted, or the wait below would have nothing to wait for.
        EXPECT_EQ(OpenURL("https://example.com/sentinel"), 0);
        return opener_.LogOnceItHas("sentinel");
    }

    // The opener and both folders are made with the fixture, before SetUp, and go after TearDown,
    // so they exist for as long as the modules point at them.
    qxtest::StandInOpener opener_;
    qxtest::TempDir save_, bundle_;
};

TEST(PlatformURLText, SlashesAreNormalisedAsTheOtherPlatformDid) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://example.com/a//b", "http://example.com/a/b"},
        {"http:///example.com", "http://example.com"},
        {"http:\\\\example.com\\a\\b", "http://example.com/a/b"},
        {"https://example.com////deep///x", "https://example.com/deep/x"},
        {"//start", "/start"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"", ""},
    };
    for (const auto& [url, normalised] : cases) EXPECT_EQ(OpenURL_Normalise(url), normalised) << url;
}

TEST_F(PlatformURL, ShellMetacharactersReachTheOpenerIntactAsOneArgument) {
    // Holds no backslash and no double slash after the scheme, so normalising leaves it alone and
    // the log can be compared with the very same text.
    const std::string url = "https://example.com/a b;c&d|e$(touch x)`id`'q'\"w\"<>*?~!#%";
    EXPECT_EQ(UrlOpen("url_open", url.c_str()), 0);
    // The log gives the number of arguments, then each one in brackets. Waiting for "%]", the
    // URL's last character and the closing bracket, makes sure the whole line has been written
    // before it is compared.
    EXPECT_EQ(opener_.LogOnceItHas("%]"), "1\n[" + url + "]\n");
}

TEST_F(PlatformURL, RefusedFormsNeverReachTheOpener) {
    const char* refused[] = {
        "-https://example.com",         // would read as an option of the opener
        "ftp://example.com/file",       // schemes other than http, https and mailto
        "javascript:alert(1)",
        "smb://server/share",
        "https://example.com/\nsecond",  // control characters
        "file:///etc/passwd",            // a file URL the runner did not build
        "file://home/nobody/x",
    };
    for (const char* url : refused) {
        // Cleared for each URL, so the flag checked below was raised by this one and not by the
        // one before.
        Runtime_Error_ClearFlag();
        // OpenURL answers 1 when it refuses and 0 when it hands the URL on.
        EXPECT_EQ(OpenURL(url), 1) << url;
        EXPECT_TRUE(Runtime_Error_Flag()) << url;
        EXPECT_EQ(Runtime_Error_Text(), "Could not launch openUrl") << url;
    }
    // Besides the general error, the console names the URL that was refused.
    EXPECT_NE(console_.Text().find("OpenURL: Refused to open \"ftp://example.com/file\""), std::string::npos);
    // Compared as a whole: the sentinel is the only entry, so none of the refused URLs was
    // started.
    EXPECT_EQ(LogAfterSentinel(), "1\n[https://example.com/sentinel]\n");
}

TEST_F(PlatformURL, TheBuiltinRefusesWhatItMustBeforeTheOpener) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The file scheme is recognised in capitals as well and with any number of slashes. A text
    // without a known protocol is tried as a file of the game; if there is none, the error asks
    // for a protocol. The drive letter in "c:\games" does not count as one.
    const Case cases[] = {
        {"FILE:/etc/passwd", "file URI protocol not support."},
        {"file:///etc/passwd", "file URI protocol not support."},
        {"missing.txt", "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or "
                        "included file."},
        {"c:\\games\\missing.txt", "Protocol missing from URL. Should start with http, https, mailto etc or reference "
                                   "a saved or included file."},
    };
    for (const Case& c : cases) {
        Runtime_Error_ClearFlag();
        // The builtin answers 0 for these refusals, although OpenURL itself answers 1 for its own,
        // so only the error text tells a refusal from a success.
        EXPECT_EQ(UrlOpen("url_open", c.text), 0) << c.text;
        EXPECT_EQ(Runtime_Error_Text(), c.error) << c.text;
    }
    {
        Runtime_Error_ClearFlag();
        calltest::Call number("url_open", {Num(3)});
        EXPECT_EQ(number.Result().real, 0);
        EXPECT_EQ(Runtime_Error_Text(), "Illegal argument type");
    }
    {
        calltest::Call none("url_open", {});
        EXPECT_EQ(none.Result().real, 0);
        EXPECT_EQ(Runtime_Error_Text(), "Illegal argument count");
    }
    EXPECT_EQ(LogAfterSentinel(), "1\n[https://example.com/sentinel]\n");
}

TEST_F(PlatformURL, TheGamesOwnFilesOpenByTheirFullPath) {
    qxtest::WriteFile(save_.File("notes.txt"), "saved");
    qxtest::WriteFile(bundle_.File("readme.txt"), "shipped");
    qxtest::WriteFile(save_.File("both.txt"), "saved");
    qxtest::WriteFile(bundle_.File("both.txt"), "shipped");
    // The opener is given the resolved path. The temporary folder may be reached through a link,
    // so the expected paths are resolved in the same way.
    const std::string savePath = std::filesystem::canonical(save_.Path()).string();
    const std::string bundlePath = std::filesystem::canonical(bundle_.Path()).string();

    EXPECT_EQ(UrlOpen("url_open", "notes.txt"), 0);
    // Compared whole, because this is the first launch. The log keeps growing, so the later checks
    // search in it instead.
    EXPECT_EQ(opener_.LogOnceItHas("notes"), "1\n[" + savePath + "/notes.txt]\n");
    EXPECT_EQ(UrlOpen("url_open", "readme.txt"), 0);
    EXPECT_NE(opener_.LogOnceItHas("readme").find("1\n[" + bundlePath + "/readme.txt]\n"), std::string::npos);
    // The save area's copy comes first.
    EXPECT_EQ(UrlOpen("url_open", "both.txt"), 0);
    EXPECT_NE(opener_.LogOnceItHas("both").find("[" + savePath + "/both.txt]"), std::string::npos);
    // The log already holds the launch from the save area here, and the shipped copy of the same
    // name must not have been opened beside it.
    EXPECT_EQ(opener_.LogOnceItHas("both").find(bundlePath + "/both.txt"), std::string::npos);
}

TEST_F(PlatformURL, TheRunnerBuiltFileFormOpensOnlyInsideTheGamesFolders) {
    qxtest::TempDir elsewhere;
    qxtest::WriteFile(elsewhere.File("secret.txt"), "x");
    qxtest::WriteFile(save_.File("ok.txt"), "x");
    const std::string savePath = std::filesystem::canonical(save_.Path()).string();
    // An existing file is still refused when it lies outside both of the game's folders.
    EXPECT_EQ(OpenURL(("file:/" + elsewhere.File("secret.txt")).c_str()), 1);
    // The path begins with the save folder but climbs out of it through "..", so comparing the
    // start of the text would not be enough.
    EXPECT_EQ(OpenURL(("file:/" + save_.File("../") + "secret.txt").c_str()), 1);
    // The save folder itself is refused: the form opens files inside it, not the folder.
    EXPECT_EQ(OpenURL(("file:/" + save_.Path()).c_str()), 1);
    EXPECT_EQ(OpenURL(("file:/" + save_.File("ok.txt")).c_str()), 0);
    const std::string log = opener_.LogOnceItHas("ok.txt");
    // One entry for four calls: only the file inside the save folder was started.
    EXPECT_EQ(log, "1\n[" + savePath + "/ok.txt]\n");
}

TEST_F(PlatformURL, TheOtherFormsTakeOnlyTheirUrl) {
    const std::string url = "https://example.com/ext";
    {
        calltest::Call ext("url_open_ext", {Str(url.c_str()), Str("_blank")});
        EXPECT_EQ(ext.Result().real, 0);
    }
    {
        calltest::Call full("Tarrow_OpenURL_full", {Str("mailto:someone@example.com"), Str("_blank"), Str("x")});
        EXPECT_EQ(full.Result().real, 0);
    }
    // The two launches are separate processes and may write in either order, so each is waited for
    // and searched on its own. The count of 1 shows that "_blank" and "x" were not passed along.
    EXPECT_NE(opener_.LogOnceItHas("mailto").find("1\n[mailto:someone@example.com]\n"), std::string::npos);
    EXPECT_NE(opener_.LogOnceItHas(url).find("1\n[" + url + "]\n"), std::string::npos);
}

TEST_F(PlatformURL, AnOpenerThatCannotStartIsAFailure) {
    // Points the program search at the save folder, which is empty, so no opener can be found.
    ScopedEnv noOpener("PATH", save_.Path().c_str());
    // A URL that is accepted but cannot be started gives 1 from the builtin, unlike the refusals,
    // which give 0.
    EXPECT_EQ(UrlOpen("url_open", "https://example.com/"), 1);
    EXPECT_EQ(Runtime_Error_Text(), "Could not launch openUrl");
    EXPECT_NE(console_.Text().find("OpenURL: Failed to start the desktop opener.\n"), std::string::npos);
}

}  // namespace
