// The real `runner` program reporting runtime errors of bytecode games: the report says where the
// bytecode stands, with the unit's line and its text when the game's debug-information file lies
// beside it, and the callers outwards from there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/Test_VMSupport.h"
#include "writer/Writer_Assembler.h"
#include "writer/Writer_DebugInfo.h"

namespace {

// The create event computes sqrt(-1) (a report that lets the game go on), then ends the game.
constexpr char kBefore[] = "push.d 1\npop.v.d self.a\npush.d -1\npop.v.d self.b\n";
constexpr char kSquareRoot[] = "push.v self.b\ncall.i sqrt 1\npopz.v\n";
constexpr char kEnd[] = "call.i game_end 0\npopz.v";
constexpr char kSource[] = "a = 1;\nb = -1;\nc = sqrt(b);\ngame_end();\n";

// An entry per source line: the code offset where the line's code starts, and the line's
// position in the source.
qxwriter::DebugUnitInfo SquareRootLines() {
    const std::string source = kSource;
    const uint32_t root = uint32_t(qxwriter::AssembledSize(kBefore));
    const uint32_t end = root + uint32_t(qxwriter::AssembledSize(kSquareRoot));
    return {{{0, 0}, {root, uint32_t(source.find("c ="))}, {end, uint32_t(source.find("game_end"))}}, source};
}

std::vector<uint8_t> SquareRootGame(const std::vector<qxwriter::AssemblyUnit>& scripts, const std::string& create) {
    vmtest::RoomGame game;
    game.scripts = scripts;
    game.objects = {{"obj_main", create}};
    game.instances = {{0, 0, 0, 100001}};
    return vmtest::RoomImage(game);
}

// The report as the console shows it, from its first rule to its second.
std::string Report(const std::string& text) {
    const std::string rule(92, '#');
    const size_t first = text.find("ERROR!!! :: " + rule);
    if (first == std::string::npos) return "no report in:\n" + text;
    const size_t second = text.find(rule, first + 12 + rule.size());
    return text.substr(first + 12, second == std::string::npos ? std::string::npos : second + rule.size() - first - 12);
}

TEST(VMRunnerErrors, AReportNamesTheUnitAndWithItsDebugFileTheLine) {
    const std::vector<uint8_t> image = SquareRootGame({}, std::string(kBefore) + kSquareRoot + kEnd);
    const std::string rule(92, '#');
    const std::string header = rule + "\nERROR in\naction number 1\nof Create Event\nfor object obj_main:\n\n\n"
                                      "Cannot apply sqrt to negative number.\n";
    const vmtest::Ended without = vmtest::PlayToEnd(image);
    EXPECT_EQ(without.code, 0);
    EXPECT_EQ(Report(without.text), header + "at obj_main_Create_0\n" + rule);
    const vmtest::Ended with = vmtest::PlayToEnd(image, qxwriter::BuildDebugInfo({SquareRootLines()}));
    EXPECT_EQ(with.code, 0);
    EXPECT_EQ(Report(with.text), header + " at obj_main_Create_0 (line 3) - c = sqrt(b);\n" + rule);
}

// A script called by the event computes it; the script's source was compiled from the event's
// fifth action, as its "#line" directive says, which numbers the action in the header. The
// event's call follows the script's line.
TEST(VMRunnerErrors, AReportListsTheCallersAndTheActionALineDirectiveNames) {
    const std::string script = "push.d -1\nconv.d.v\ncall.i sqrt 1\nret.v";
    const std::string scriptSource = "// made from an action\n#line vsl_Object_obj_main_Create_0_4 7\nreturn sqrt(-1);\n";
    const std::string create = "call.i scr_root 0\npopz.v\n" + std::string(kEnd);
    const std::string createSource = "scr_root();\ngame_end();\n";
    const std::vector<uint8_t> debug = qxwriter::BuildDebugInfo({
        {{{0, uint32_t(scriptSource.find("return"))}}, scriptSource},
        {{{0, 0}, {uint32_t(qxwriter::AssembledSize("call.i scr_root 0\npopz.v\n")), 12}}, createSource},
    });
    const vmtest::Ended ended = vmtest::PlayToEnd(SquareRootGame({{"scr_root", script}}, create), debug);
    EXPECT_EQ(ended.code, 0);
    const std::string rule(92, '#');
    EXPECT_EQ(Report(ended.text), rule + "\nERROR in\naction number 4\nof Create Event\nfor object obj_main:\n\n\n"
                                         "Cannot apply sqrt to negative number.\n"
                                         " at vsl_Object_obj_main_Create_0_4 (line 7) - return sqrt(-1);\n"
                                         " at obj_main_Create_0 (line 1) - scr_root();\n" +
                                         rule);
}

}  // namespace
