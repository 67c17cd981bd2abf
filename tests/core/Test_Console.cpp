/*
 * Checks where printf-style messages end up: standard output, one log file per console and a
 * buffer for the debugger, with the exact length at which each of them cuts or drops text. A
 * further console that gathers text in memory is tested at the end. The fixture resets the
 * consoles before it names log files in its own temporary folder. Standard output is read by
 * pointing descriptor 1 at a file, so a test prints first and then calls Text(), which restores
 * the descriptor before reading.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/Test_Support.h"
#include "core/Console.h"
#include "core/Debug_Console.h"

namespace {

// Points file descriptor 1 at a file while alive, so what the consoles print can be read back.
class StdoutCapture {
public:
    explicit StdoutCapture(std::string path) : path_(std::move(path)) {
        // Text still buffered from before must go to the old target, so it is flushed before the
        // descriptor changes.
        std::fflush(stdout);
        // This duplicate keeps the original output open while descriptor 1 points at the file, and
        // Restore copies it back.
        saved_ = dup(1);
        const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        // Descriptor 1 now holds the file open, so this one is no longer needed.
        close(fd);
    }
    // Gives standard output back even when a test leaves early. After Text() it does nothing,
    // since saved_ is then -1.
    ~StdoutCapture() { Restore(); }
    std::string Text() {
        Restore();
        return qxtest::ReadFile(path_);
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        // The flush comes before the switch, so buffered text still lands in the captured file.
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
        saved_ = -1;
    }
    std::string path_;
    int saved_ = -1;
};

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Console_Reset();
        Debug_ResetConsole();
        Console_SetOutputFile(OutputFile().c_str());
        Console_SetDebugOutputFile(DebugFile().c_str());
    }
    void TearDown() override {
        // The consoles are global and hold the names of files in dir_, so they are reset before
        // that folder object is destroyed.
        Console_Reset();
        Debug_ResetConsole();
    }
    std::string OutputFile() const { return dir_.File("output.log"); }
    std::string DebugFile() const { return dir_.File("debug.log"); }
    std::string StdoutFile() const { return dir_.File("stdout.txt"); }

    qxtest::TempDir dir_;
};

TEST_F(ConsoleTest, EachConsoleWritesOnlyItsOwnFileAndBothReachStandardOutput) {
    StdoutCapture capture(StdoutFile());
    dbg_printf("debug %d\n", 1);
    out_printf("output %s\n", "two");
    dbg_printf("debug %.2f\n", 0.125);
    // 0.125 is an exact tie and is expected to round up to 0.13, where a C library rounding ties
    // to even prints 0.12.
    EXPECT_EQ(capture.Text(), "debug 1\noutput two\ndebug 0.13\n");
    EXPECT_EQ(qxtest::ReadFile(DebugFile()), "debug 1\ndebug 0.13\n");
    EXPECT_EQ(qxtest::ReadFile(OutputFile()), "output two\n");
}

TEST_F(ConsoleTest, HeadlessSilencesStandardOutputButNotTheFiles) {
    Console_SetEcho(false);
    StdoutCapture capture(StdoutFile());
    dbg_printf("quiet debug\n");
    out_printf("quiet output\n");
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(qxtest::ReadFile(DebugFile()), "quiet debug\n");
    EXPECT_EQ(qxtest::ReadFile(OutputFile()), "quiet output\n");
}

TEST_F(ConsoleTest, LongMessageIsWholeOnStandardOutputButCutForFilesAndDebugger) {
    // The debugger buffer collects text while a debugger is connected. Both consoles feed it, so
    // it ends up with two pieces of 4095 bytes.
    Debug_SetConnected(true);
    const std::string message(5000, 'm');
    StdoutCapture capture(StdoutFile());
    dbg_printf("%s", message.c_str());
    out_printf("%s", message.c_str());
    EXPECT_EQ(capture.Text(), message + message);
    EXPECT_EQ(qxtest::ReadFile(DebugFile()), message.substr(0, 4095));
    EXPECT_EQ(qxtest::ReadFile(OutputFile()), message.substr(0, 4095));
    EXPECT_EQ(Debug_TakeConsoleOutput(), message.substr(0, 4095) + message.substr(0, 4095));
}

TEST_F(ConsoleTest, PercentSignsInTheTextReachTheFilesUnchanged) {
    StdoutCapture capture(StdoutFile());
    // The text is expanded once and then written as it is. If the result were used as a format
    // again, its %d and %s would read arguments that do not exist.
    out_printf("%s", "100% done %d %s %n\n");
    EXPECT_EQ(capture.Text(), "100% done %d %s %n\n");
    EXPECT_EQ(qxtest::ReadFile(OutputFile()), "100% done %d %s %n\n");
}

TEST_F(ConsoleTest, FilesAreAppendedToAndMissingOnesAreSkipped) {
    qxtest::WriteFile(OutputFile(), "earlier run\n");
    // The folder does not exist, so the log cannot be opened. The message must still reach
    // standard output.
    Console_SetDebugOutputFile(dir_.File("no/such/folder/debug.log").c_str());
    StdoutCapture capture(StdoutFile());
    out_printf("line %d\n", 1);
    out_printf("line %d\n", 2);
    dbg_printf("nowhere to log\n");
    EXPECT_EQ(capture.Text(), "line 1\nline 2\nnowhere to log\n");
    EXPECT_EQ(qxtest::ReadFile(OutputFile()), "earlier run\nline 1\nline 2\n");
}

TEST_F(ConsoleTest, WithoutDebuggerOrFileNamesNothingIsKept) {
    Console_SetOutputFile(nullptr);
    Console_SetDebugOutputFile("");
    StdoutCapture capture(StdoutFile());
    // A null format is ignored and leaves no output.
    const char* none = nullptr;
    g_pDebugConsole->Output(none);
    dbg_printf("just the screen\n");
    EXPECT_EQ(capture.Text(), "just the screen\n");
    EXPECT_EQ(Debug_TakeConsoleOutput(), "");
    EXPECT_FALSE(qxtest::ReadFile(OutputFile()).size() || qxtest::ReadFile(DebugFile()).size());
}

TEST(DebugConsole, PendingTextStopsShortOf32KBAndDropsWholeMessages) {
    Debug_ResetConsole();
    const std::string chunk(4095, 'c');
    for (int i = 0; i < 8; ++i) Debug_AddConsoleOutput(chunk.c_str());  // 32760 bytes
    Debug_AddConsoleOutput("1234567");                                  // would make 32767: dropped
    // A dropped message does not close the buffer: a shorter one that still fits is accepted after
    // it.
    Debug_AddConsoleOutput("123456");                                   // exactly 32766: kept
    const std::string pending = Debug_TakeConsoleOutput();
    EXPECT_EQ(pending.size(), 32766u);
    EXPECT_EQ(pending.substr(32760), "123456");
    EXPECT_EQ(Debug_TakeConsoleOutput(), "");
}

TEST(ErrStreamConsole, CollectsMessagesGrowingPastItsFirstCapacity) {
    TErrStreamConsole console;
    EXPECT_STREQ(console.Text(), "");
    console.Output("%s %d:", "line", 1);
    console.Output(" %.2f", 2.675);
    // The double nearest to 2.675 lies slightly below it, so two decimals give 2.67.
    EXPECT_STREQ(console.Text(), "line 1: 2.67");

    const std::string block(10000, 'b');
    std::string expected = console.Text();
    // Adds 150000 bytes to the 12 already there, and the earlier text must survive the growth.
    for (int i = 0; i < 15; ++i) {
        console.Output("%s", block.c_str());
        expected += block;
    }
    EXPECT_EQ(std::string(console.Text()), expected);
}

TEST(ErrStreamConsole, CutsEachMessageAt16383Bytes) {
    TErrStreamConsole console;
    const std::string big(20000, 'z');
    console.Output("%s", big.c_str());
    console.Output("|");
    // The limit applies per message and not to the whole text, so the bar printed afterwards is
    // still appended.
    EXPECT_EQ(std::string(console.Text()), big.substr(0, 16383) + "|");
}

}  // namespace
