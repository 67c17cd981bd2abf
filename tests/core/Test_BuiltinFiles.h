// Builtin tests that read files: the file family registered, a program folder and a save area,
// with the current directory at home as the file layer expects it.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Test_MathCall.h"
#include "common/Test_Support.h"
#include "data/Function_File.h"
#include "data/LoadSave_Paths.h"

class BuiltinFileTest : public BuiltinCallTest {
protected:
    void SetUp() override {
        BuiltinCallTest::SetUp();
        File_RegisterFunctions();
        const std::string root = std::filesystem::canonical(tmp_.Path()).string();
        bundle_ = root + "/bundle/";
        save_ = root + "/home/.local/share/Game/";
        std::filesystem::create_directories(bundle_);
        std::filesystem::create_directories(save_);
        oldCwd_ = std::filesystem::current_path().string();
        ASSERT_EQ(chdir((root + "/home").c_str()), 0);
        LoadSave_Reset();
        LoadSave_SetBundleDirectory(bundle_);
        LoadSave_SetSavePrePend(save_);
    }
    void TearDown() override {
        File_ResetState();
        LoadSave_Reset();
        ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
        BuiltinCallTest::TearDown();
    }

    qxtest::TempDir tmp_;
    std::string bundle_, save_, oldCwd_;
};
