/*
 * Tests mkimage from the outside: a JSON description is written into a temporary folder, the built
 * program is started on it, and the exit code, the captured standard error and the image file are
 * judged. Expected images come from the shared sample, from bytes laid out by hand and from the
 * writer library, so both the layout and the agreement with the library are covered. Status 1
 * stands for a description or file that fails, 2 for a wrong number of arguments.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/Test_Support.h"
#include "writer/Writer_Assembler.h"
#include "tools/Tools_Sample.h"

extern char** environ;

namespace {

// Outcome of one run. exitCode is the program's own status, 128 plus the signal number if a signal
// ended it (139 for signal 11), or -1 if it could not be started; errors then holds a message made
// here instead of the program's output.
struct ProgramRun {
    int exitCode;
    std::string errors;
};

// Runs the built mkimage with an argument vector, its standard error kept in `dir`.
ProgramRun RunMkimage(const qxtest::TempDir& dir, std::vector<std::string> args) {
    std::string program = qxtest::BinaryDir() + "/mkimage";
    // argv points into program and args, so both must stay alive and unchanged until the spawn
    // call returns. Taking args by value gives the writable strings that char* needs.
    std::vector<char*> argv{program.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string errPath = dir.File("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opens the file as descriptor 2 in the child only. O_TRUNC matters because one folder serves
    // several runs, and messages of an earlier run could otherwise satisfy a later check.
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {-1, "cannot start " + program};
    int status = 0;
    // The child must have ended before its error file is read, or the text could be incomplete.
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), qxtest::ReadFile(errPath)};
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The sample image of Tools_Sample.h; the raw bytes come from a file beside the description.
const char* kSampleJson = R"({"chunks": [
  {"tag": "GEN8", "fields": [{"u8": 1}, {"u16": 770}, {"i32": -2}, {"str": "hi"}, {"str": null},
                             {"f32": 1.5}, {"ref": "blob"}]},
  {"tag": "DATA", "fields": [{"u16": 4660}, {"align": 4}, {"label": "blob"}, {"file": "blob.bin"}, {"f64": -2}]},
  {"tag": "STRG", "pool": true}
]})";

}  // namespace

TEST(Mkimage, BuildsTheSameBytesAsTheLibrary) {
    qxtest::TempDir dir;
    // The description names blob.bin without a folder and the child keeps the test's working
    // directory, so the tool has to look for the file next to sample.json.
    qxtest::WriteFile(dir.File("blob.bin"), "\xAA\xBB");
    qxtest::WriteFile(dir.File("sample.json"), kSampleJson);
    ProgramRun run = RunMkimage(dir, {dir.File("sample.json"), dir.File("out.win")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(Bytes(qxtest::ReadFile(dir.File("out.win"))), qxtest::BuildSampleImage());
}

TEST(Mkimage, WritesTheOtherFieldKinds) {
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.File("x.bin"), "\x01");
    qxtest::WriteFile(dir.File("all.json"), R"({"chunks": [{"tag": "ABCD", "fields": [
        {"i16": -2}, {"u32": 4294967295}, {"u64": "0xffffffffffffffff"}, {"u64": 2},
        {"file": "x.bin", "align": 4}, {"ref": "end"}, {"label": "end"}]}]})");
    ProgramRun run = RunMkimage(dir, {dir.File("all.json"), dir.File("out.win")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The chunk body is 2 + 4 + 8 + 8 + 2 + 1 + 4 = 29 bytes and the outer length 8 + 29 = 37. The
    // label marks the end of the image, 8 + 37 = 45.
    const std::vector<uint8_t> want = {
        'F', 'O', 'R', 'M', 37, 0, 0, 0, 'A', 'B', 'C', 'D', 29, 0, 0, 0,     //  0  body at 16
        0xFE, 0xFF,                                                           // 16  i16 -2
        0xFF, 0xFF, 0xFF, 0xFF,                                               // 18  u32
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,                       // 22  u64 from text
        2, 0, 0, 0, 0, 0, 0, 0,                                               // 30  u64 2
        0, 0,                                                                 // 38  padding to 40
        1,                                                                    // 40  the file
        45, 0, 0, 0,                                                          // 41  ref to the end
    };
    EXPECT_EQ(Bytes(qxtest::ReadFile(dir.File("out.win"))), want);
}

TEST(Mkimage, MalformedDescriptionsFailWithTheirPlace) {
    struct Case {
        // A std::string, since one case has a NUL inside its text: 14 bytes of valid JSON, the NUL
        // and an x make the 16 given there.
        std::string json;
        // A part of the expected output. Places count from zero, so chunks[0].fields[1] is the
        // second field of the first chunk.
        const char* message;
    };
    // Some cases sit past a limit: 256 is one more than a u8 holds, 40000 exceeds the i16 maximum
    // of 32767, 1e39 exceeds the float range, and 1048576 is a power of two but above the largest
    // alignment. Others fix which error is reported: the last one has a missing file as well as an
    // unknown key, so keys must be checked before the file is opened.
    const Case cases[] = {
        {"", "not valid JSON"},
        {R"({"chunks": [)", "not valid JSON"},
        {R"({"chunks": []} x)", "not valid JSON"},
        {std::string("{\"chunks\": []}\0x", 16), "NUL byte"},
        {"null", "not a JSON object"},
        {"[]", "not a JSON object"},
        {R"({"chunk": []})", R"(unknown key "chunk")"},
        {R"({})", R"("chunks" is missing)"},
        {R"({"chunks": [5]})", "chunks[0]: a chunk is an object"},
        {R"({"chunks": [{"fields": []}]})", R"(chunks[0]: "tag" is missing)"},
        {R"({"chunks": [{"tag": "GEN"}]})", R"(chunks[0]: chunk tag "GEN" is not four bytes)"},
        {R"({"chunks": [{"tag": "GEN8", "fields": {}}]})", R"(chunks[0]: "fields" is not a list)"},
        {R"({"chunks": [{"tag": "STRG", "pool": true, "fields": []}]})", "chunks[0]: the string pool is written"},
        {R"({"chunks": [{"tag": "STRG", "pool": true}, {"tag": "STRG", "pool": true}]})", "chunks[1]: the string pool is placed twice"},
        {R"({"chunks": [{"tag": "A", "fields": []}, {"tag": "B"}]})", "chunks[0]: chunk tag"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"u23": 1}]}]})", R"(chunks[0].fields[0]: unknown field type "u23")"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"u8": 1, "u16": 2}]}]})", "chunks[0].fields[0]: a field has exactly one key"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [7]}]})", "chunks[0].fields[0]: a field is an object"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"u8": 0}, {"u8": 256}]}]})", R"(chunks[0].fields[1]: "u8" value 256 is out of range)"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"u32": -1}]}]})", R"("u32" value -1 is out of range)"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"i16": 40000}]}]})", R"("i16" value 40000 is out of range)"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"u32": 1.5}]}]})", R"("u32" needs an integer)"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"u64": 99999999999999999999999}]}]})", R"("u64" needs an integer)"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"u64": "12x"}]}]})", R"("u64" text is not an integer)"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"f32": 1e39}]}]})", R"("f32" value is out of range)"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"f64": "1"}]}]})", R"("f64" needs a number)"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"str": 5}]}]})", R"("str" needs a string)"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"str": "a\u0000b"}]}, {"tag": "STRG", "pool": true}]})", "NUL byte"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"str": "x"}]}]})", R"(no "STRG" chunk)"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"align": 3}]}]})", "alignment 3 is not a power of two"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"align": 1048576}]}]})", "alignment 1048576 is not a power of two up to"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"u8": 1}, {"ref": "x"}]}]})", R"(chunks[0].fields[1]: label "x" is never marked)"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"label": "x"}]}, {"tag": "EFGH", "fields": [{"label": "x"}]}]})",
         R"(chunks[1].fields[0]: label "x" is marked twice)"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"label": ""}]}]})", R"("label" needs a name)"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"file": "none.bin"}]}]})", R"(cannot open)"},
        {R"({"chunks": [{"tag": "ABCD", "fields": [{"file": "none.bin", "size": 4}]}]})", R"(unknown key "size")"},
    };
    qxtest::TempDir dir;
    for (const Case& c : cases) {
        // The description is overwritten for each case while the output path stays the same, so an
        // image left behind by one case could also fail the next.
        qxtest::WriteFile(dir.File("bad.json"), c.json);
        ProgramRun run = RunMkimage(dir, {dir.File("bad.json"), dir.File("out.win")});
        EXPECT_EQ(run.exitCode, 1) << c.json;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.json << "\ngave: " << run.errors;
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.win"))) << c.json;
    }
}

TEST(Mkimage, UsageAndUnwritableOutput) {
    qxtest::TempDir dir;
    // No test creates this file; status 2 rather than 1 shows that the argument count is checked
    // before the file is opened.
    ProgramRun usage = RunMkimage(dir, {"only-one.json"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.errors.find("usage: mkimage"), std::string::npos);

    EXPECT_EQ(RunMkimage(dir, {dir.File("missing.json"), dir.File("out.win")}).exitCode, 1);

    qxtest::WriteFile(dir.File("ok.json"), R"({"chunks": []})");
    ProgramRun unwritable = RunMkimage(dir, {dir.File("ok.json"), dir.File("no/such/folder/out.win")});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.errors.find("cannot write"), std::string::npos) << unwritable.errors;
}

// Code entries are listings, assembled as the library assembles them; lines may come as a list.
TEST(Mkimage, CodeEntriesAreAssembledListings) {
    qxtest::TempDir dir;
    // A listing given as a list is joined with a newline after each line, the last one included,
    // as the expected text below shows. The second entry gives its listing as a single string.
    qxtest::WriteFile(dir.File("code.json"), R"({"chunks": [
      {"code": {"version": 15, "entries": [{"name": "main", "listing": ["push.i 5", "pop.v.i global.a", "call.i f 0"]},
                                           {"name": "f", "listing": "exit.i\n"}]}},
      {"tag": "STRG", "pool": true}]})");
    ProgramRun run = RunMkimage(dir, {dir.File("code.json"), dir.File("out.win")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    qxwriter::ImageWriter expected;
    qxwriter::AddAssembledCode(expected, {{"main", "push.i 5\npop.v.i global.a\ncall.i f 0\n"}, {"f", "exit.i\n"}}, 15);
    expected.AddStringChunk();
    EXPECT_EQ(Bytes(qxtest::ReadFile(dir.File("out.win"))), expected.Build());

    qxtest::WriteFile(dir.File("bad.json"), R"({"chunks": [{"code": {"version": 15, "entries": [{"name": "m", "listing": "jump x"}]}}]})");
    run = RunMkimage(dir, {dir.File("bad.json"), dir.File("bad.win")});
    EXPECT_NE(run.exitCode, 0);
    // Lines are counted from 1 within the listing, not within the JSON file.
    EXPECT_NE(run.errors.find("line 1: unknown instruction jump"), std::string::npos) << run.errors;
}
