/*
 * Implements the shared helpers: trapping process exit as an exception, build paths, a temporary
 * folder and whole-file access.
 */
#include "common/Test_Support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qxtest {

namespace {
void ThrowingExit(int code) { throw ExitCalled{code}; }
}  // namespace

ExitTrap::ExitTrap() { OS_SetExitHandler(ThrowingExit); }
ExitTrap::~ExitTrap() { OS_SetExitHandler(nullptr); }

std::string SourceDir() { return QX_SOURCE_DIR; }
std::string BinaryDir() { return QX_BINARY_DIR; }

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qxtest-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so `tmpl` then holds the real path.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    // A file that cannot be opened yields an empty string.
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace qxtest
