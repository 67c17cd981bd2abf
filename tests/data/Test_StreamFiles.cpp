// A memory stream filled from a named file through the reader start-up installs: the save area
// first, else the program's folder.
#include <gtest/gtest.h>

#include <string>

#include "Test_FileFixture.h"
#include "core/Stream_Memory.h"
#include "data/File_Manage.h"

namespace {

class StreamFiles : public FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        CStream_SetFileReader(File_ReadFound);
    }
    void TearDown() override {
        CStream_SetFileReader(nullptr);
        FileLayerTest::TearDown();
    }

    static std::string Text(const CStream& s) { return std::string(reinterpret_cast<const char*>(s.GetData()), size_t(s.GetSize())); }
};

TEST_F(StreamFiles, TheSaveAreaComesFirstThenTheProgramsFolder) {
    Put(bundle_ + "/model.d3d", "HEADfrom the bundle");
    Put(bundle_ + "/both.d3d", "HEADbundle");
    Put(save_ + "/both.d3d", "HEADsave area");
    CStream s;
    s.LoadFromFile("model.d3d", 4);
    EXPECT_EQ(Text(s), "from the bundle");
    s.SetPosition(5);
    s.LoadFromFile("both.d3d", 4);
    EXPECT_EQ(Text(s), "save area");
    EXPECT_EQ(s.GetPosition(), 5);  // the position stays where it still fits
    s.LoadFromFile("missing.d3d", 0);
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetData(), nullptr);
}

}  // namespace
