// Helpers shared by every test program.
#pragma once
#include <string>

#include "os/OS_Exit.h"

namespace qxtest {

// Thrown by the exit handler that ExitTrap installs, so a test can see an exit and its code.
struct ExitCalled {
    int code;
};

// While alive, OS_Exit throws ExitCalled instead of ending the process.
class ExitTrap {
public:
    ExitTrap();
    ~ExitTrap();
    ExitTrap(const ExitTrap&) = delete;
    ExitTrap& operator=(const ExitTrap&) = delete;
};

// The source tree's root and the build folder, for fixtures and built programs.
std::string SourceDir();
std::string BinaryDir();

// A fresh private folder for one test, removed with everything in it when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Whole-file helpers for fixtures.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace qxtest
