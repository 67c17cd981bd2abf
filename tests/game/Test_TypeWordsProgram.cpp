// The `typewords` program itself: started with no game file, it plays its embedded image headless
// and ends cleanly when asked; the streamed sounds lie beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/Test_Program.h"
#include "common/Test_Support.h"
#include "os/Test_OSEnv.h"

namespace {

// RunAndStop gets the program path alone, so a pass means the game data was found without any file
// being named.
TEST(TypeWordsProgram, PlaysItsEmbeddedImageWithoutAGameFile) {
    qxtest::TempDir dir;
    // Its save folder goes to the test's own folder.
    const ScopedEnv data("XDG_DATA_HOME", dir.Path().c_str());
    // The same path is used twice: to start the program and in the expected "Reading File" line,
    // because the image is read out of the executable itself.
    const std::string program = qxtest::BinaryDir() + "/typewords";
    const std::string text = qxtest::RunAndStop({program}, dir.Path());
    size_t at = 0;
    for (const std::string& step : std::vector<std::string>{"RunnerLoadGame: \n", "Reading File " + program + "\n", "IFF wad found\n", "Process Chunk: SOND", "Process Chunk: SPRT", "Process Chunk: BGND",
          "Process Chunk: FONT", "Process Chunk: OBJT", "Process Chunk: ROOM", "Process Chunk: TXTR", "Process Chunk: AUDO",
          "Preparing 4 objects:\n", "Objects 3: obj_end\n", "Run_Start\n", "Entering main loop.\n"}) {
        // Each search starts where the previous step was found, so a step that is logged too early
        // counts as missing. The fatal assertion ends the test there, before npos could become the
        // next start.
        const size_t found = text.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << text;
        at = found;
    }
    // These two look through the whole text, since a run could reach its main loop and still have
    // reported a bad chunk on the way.
    EXPECT_EQ(text.find("Error on load"), std::string::npos) << text;
    EXPECT_EQ(text.find("unknown Chunk"), std::string::npos) << text;
    EXPECT_NE(text.find("SavePrePend = " + dir.File("TypeWords/")), std::string::npos) << text;
}

TEST(TypeWordsProgram, TheStreamedSoundsAreInstalledBesideIt) {
    // A non-fatal check with the name attached lets one run list all the absent sounds.
    for (const char* sound : {"snd_intro", "snd_track1", "snd_track5", "track_boss", "track_win", "garble", "vo_intro",
                              "vo_begin", "vo_start", "vo_bl1", "vo_bl2", "vo_messy", "vo_ganbate",
                              "vo_dontloseyourhead", "vo_win1", "vo_win2"})
        EXPECT_TRUE(std::filesystem::is_regular_file(qxtest::BinaryDir() + "/" + sound + ".ogg")) << sound;
}

}  // namespace
