// A sandbox for file-layer tests: a bundle folder, a home folder that is the current directory,
// and a save area inside the home folder (as with the XDG default), plus a console that keeps
// what the file layer prints.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/Test_Support.h"
#include "core/Console.h"
#include "data/LoadSave_Paths.h"

class FileLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::canonical(tmp_.Path()).string();
        bundle_ = root_ + "/bundle";
        home_ = root_ + "/home";
        save_ = home_ + "/.local/share/Game";
        std::filesystem::create_directories(bundle_);
        std::filesystem::create_directories(save_);
        oldCwd_ = std::filesystem::current_path().string();
        ASSERT_EQ(chdir(home_.c_str()), 0);
        LoadSave_Reset();
        LoadSave_SetBundleDirectory(bundle_);
        LoadSave_SetSavePrePend(save_ + "/");
        oldConsole_ = g_pDebugConsole;
        g_pDebugConsole = &console_;
    }

    void TearDown() override {
        g_pDebugConsole = oldConsole_;
        LoadSave_Reset();
        ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    }

    std::string Printed() const { return console_.Text(); }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
    static void Put(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        qxtest::WriteFile(path, bytes);
    }

    qxtest::TempDir tmp_;
    std::string root_, bundle_, home_, save_;

private:
    std::string oldCwd_;
    tagIConsole* oldConsole_ = nullptr;
    TErrStreamConsole console_;
};
