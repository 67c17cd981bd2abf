#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "common/Test_Opener.h"
#include "common/Test_Support.h"
#include "os/OS_Clock.h"
#include "os/OS_Process.h"
#include "os/Test_OSEnv.h"

namespace fs = std::filesystem;

namespace {
// Returns only once the program has ended, so its exit status and the files it left can be checked
// straight away.
OS_LaunchResult RunAndWait(const std::vector<std::string>& argv, const std::string& directory = "") {
    OS_LaunchOptions options;
    options.directory = directory;
    options.wait = true;
    return OS_LaunchProgram(argv, options);
}

// Directory order is unspecified, so names are gathered in a set and compared as one.
std::set<std::string> NamesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// The pump takes no argument, so its count has to live outside it, and a test must reset it before
// launching.
int g_pumps = 0;
void CountPump() { ++g_pumps; }
}  // namespace

TEST(OSProcess, WaitingGivesTheExitStatus) {
    EXPECT_EQ(RunAndWait({"/bin/true"}).exitCode, 0);
    EXPECT_EQ(RunAndWait({"/bin/false"}).exitCode, 1);
    // A bare name has no slash and is looked up on PATH.
    OS_LaunchResult onPath = RunAndWait({"false"});
    EXPECT_TRUE(onPath.started);
    EXPECT_EQ(onPath.exitCode, 1);
}

TEST(OSProcess, ProgramsThatCannotStartAreReported) {
    qxtest::TempDir tmp;
    qxtest::WriteFile(tmp.File("plain.txt"), "not a program");
    // In order: no program at all, an empty name, a missing path, a name not on PATH, a file that
    // is no program, and an argument with a NUL inside. The last needs its length given (3 + 1 + 5
    // = 9), or the string would end at "cut"; a C argument list could not carry the rest.
    const std::vector<std::string> cases[] = {
        {},
        {""},
        {"/nonexistent/program"},
        {"qx-no-such-program-anywhere"},
        {tmp.File("plain.txt")},
        {"/bin/true", std::string("cut\0short", 9)},
    };
    for (const auto& argv : cases) {
        // The first case is empty and has no argv[0] to print.
        EXPECT_FALSE(OS_LaunchProgram(argv).started) << (argv.empty() ? "" : argv[0]);
    }
    // The program exists, but a directory that cannot be entered counts as a failed start too.
    EXPECT_FALSE(RunAndWait({"/bin/true"}, tmp.File("no-such-dir")).started);
}

TEST(OSProcess, ArgumentsArriveVerbatimInTheGivenDirectory) {
    qxtest::TempDir tmp;
    // A shell would split, expand or redirect each of these. None holds a '/', so each can be a
    // file name.
    const std::vector<std::string> names = {
        "two words; rm -rf nothing",
        "$(echo no) `echo no` $HOME",
        "'single' \"double\" back\\slash",
        "pipe|amp&gt>lt<*?",
    };
    // touch makes one file per argument, so the directory's listing shows exactly what the child
    // received.
    std::vector<std::string> argv = {"touch", "--"};
    argv.insert(argv.end(), names.begin(), names.end());
    OS_LaunchResult r = RunAndWait(argv, tmp.Path());
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(NamesIn(tmp.Path()), std::set<std::string>(names.begin(), names.end()));
}

TEST(OSProcess, ChildInheritsNoDescriptorsBeyondStandardOnes) {
    qxtest::TempDir tmp;
    int fd = open(tmp.File("held").c_str(), O_CREAT | O_WRONLY, 0600);  // deliberately without O_CLOEXEC
    // At least 3 means the open succeeded and did not land on a standard descriptor.
    ASSERT_GE(fd, 3);
    // /proc/self is the child itself here. The check on descriptor 2 shows that the lookup works,
    // so status 1 for ours means that it was closed.
    EXPECT_EQ(RunAndWait({"test", "-e", "/proc/self/fd/" + std::to_string(fd)}).exitCode, 1);
    EXPECT_EQ(RunAndWait({"test", "-e", "/proc/self/fd/2"}).exitCode, 0);
    close(fd);
}

TEST(OSProcess, WaitingRunsThePump) {
    g_pumps = 0;
    OS_LaunchOptions options;
    options.wait = true;
    options.pump = CountPump;
    OS_LaunchResult r = OS_LaunchProgram({"sleep", "0.2"}, options);
    EXPECT_EQ(r.exitCode, 0);
    // How often the pump runs depends on timing, so only one call during the 0.2 seconds is
    // required.
    EXPECT_GE(g_pumps, 1);
}

TEST(OSProcess, ChildStartsWithDefaultSignalHandlingWhateverOursIs) {
    // The shell signals itself; it reaches "exit 3" only if SIGTERM is blocked or ignored. Death
    // by signal is reported as 128 plus its number, here 128 + 15 = 143.
    const std::vector<std::string> killsItself = {"/bin/sh", "-c", "kill -TERM $$; exit 3"};
    EXPECT_EQ(RunAndWait(killsItself).exitCode, 128 + SIGTERM);

    // A blocked mask and an ignored signal both survive exec, so the launcher has to reset both in
    // the child.
    sigset_t term, old;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, &old);
    auto oldHandler = signal(SIGTERM, SIG_IGN);
    // The status is kept and checked after our own handler and mask are back.
    int exitCode = RunAndWait(killsItself).exitCode;
    signal(SIGTERM, oldHandler);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    EXPECT_EQ(exitCode, 128 + SIGTERM);
}

TEST(OSProcess, SplitArgumentsFollowsQuotingRules) {
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    // A backslash is special only in a run that ends at a double quote: each pair gives one
    // backslash, and an odd one left over makes the quote literal. So two and a quote give one
    // backslash and open a quoted part, three and a quote give a backslash and a quote, while the
    // two ending "trail" both stay. Quotes may start inside a word, and an empty pair yields an
    // empty argument.
    const Case cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"  lead  trail  ", {"lead", "trail"}},
        {"\"two words\" next", {"two words", "next"}},
        {"x\"y z\"w", {"xy zw"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"\\\"quoted\\\"", {"\"quoted\""}},
        {"c:\\dir\\file", {"c:\\dir\\file"}},
        {"\\\\\"a b\"", {"\\a b"}},
        {"\\\\\\\"a", {"\\\"a"}},
        {"trail\\\\", {"trail\\\\"}},
        {"$HOME;ls|x", {"$HOME;ls|x"}},
        {"\"unclosed quote", {"unclosed quote"}},
    };
    for (const Case& c : cases) EXPECT_EQ(OS_SplitArguments(c.text), c.expected) << c.text;
}

class OSOpenerTest : public ::testing::Test {
protected:
    std::string LogOnceItHas(const std::string& expected) { return opener_.LogOnceItHas(expected); }

    qxtest::StandInOpener opener_;
    qxtest::TempDir files_;
};

TEST_F(OSOpenerTest, RefusedUrlsNeverReachTheOpener) {
    // Besides wrong schemes, in either case, this covers a scheme with nothing after it, a leading
    // space or dash, and control characters.
    const char* refused[] = {"",
                             "no colon at all",
                             "http:",
                             "file:///etc/passwd",
                             "FILE:/etc/passwd",
                             "javascript:alert(1)",
                             "ftp://example.com/",
                             "c:\\games\\file.txt",
                             "-http://example.com",
                             " http://example.com",
                             "http://example.com/\nsecond line",
                             "https://example.com/\x7f"};
    for (const char* url : refused) EXPECT_FALSE(OS_OpenURL(url)) << url;
    // One accepted URL follows the refused ones; the log must then hold it alone, which shows that
    // none of the others got through.
    ASSERT_TRUE(OS_OpenURL("https://example.com/done"));
    EXPECT_EQ(LogOnceItHas("done"), "1\n[https://example.com/done]\n");
}

TEST_F(OSOpenerTest, AcceptedUrlsArriveAsOneArgument) {
    const std::string url = "HTTP://example.com/a b;c$(x)'q'\"d\"&e=1";
    ASSERT_TRUE(OS_OpenURL(url));
    EXPECT_EQ(LogOnceItHas("e=1"), "1\n[" + url + "]\n");
    ASSERT_TRUE(OS_OpenURL("mailto:someone@example.com"));
    // The log still holds the first URL, so the second is searched for rather than compared whole.
    EXPECT_NE(LogOnceItHas("mailto:").find("1\n[mailto:someone@example.com]\n"), std::string::npos);
}

TEST_F(OSOpenerTest, FilesOpenByAbsolutePathAndRunnableOnesAreRefused) {
    qxtest::WriteFile(files_.File("-notes.txt"), "n");
    qxtest::WriteFile(files_.File("script.sh"), "#!/bin/sh\n");
    chmod(files_.File("script.sh").c_str(), 0755);
    qxtest::WriteFile(files_.File("app.Desktop"), "[Desktop Entry]\n");
    EXPECT_FALSE(OS_OpenFile(files_.File("missing.txt")));
    EXPECT_FALSE(OS_OpenFile(files_.Path()));
    EXPECT_FALSE(OS_OpenFile(files_.File("script.sh")));
    // Refused for its ending, whatever the case of its letters; no executable bit is set on it
    // here.
    EXPECT_FALSE(OS_OpenFile(files_.File("app.Desktop")));
    EXPECT_FALSE(OS_OpenFile(""));

    // A relative name starting with '-' must not read as an option of the opener.
    char* cwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(files_.Path().c_str()), 0);
    bool opened = OS_OpenFile("-notes.txt");
    // The old directory is restored before the result is checked, so a refused file does not leave
    // later tests in the temporary one.
    ASSERT_EQ(chdir(cwd), 0);
    free(cwd);
    ASSERT_TRUE(opened);
    // The opener is given the resolved path, which differs from the temporary directory's own name
    // if a symlink lies on the way.
    std::string real = fs::canonical(files_.File("-notes.txt")).string();
    EXPECT_EQ(LogOnceItHas("notes"), "1\n[" + real + "]\n");
}

TEST_F(OSOpenerTest, AMissingOpenerIsAFailure) {
    // PATH now names only an empty directory, so no opener can be found.
    ScopedEnv noOpener("PATH", files_.Path().c_str());
    EXPECT_FALSE(OS_OpenURL("https://example.com/"));
}
