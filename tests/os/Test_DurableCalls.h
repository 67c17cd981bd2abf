// Records, while it lives, each sync and rename that saves and new folders make, as
// "sync <path>" and "rename <from> <to>": paths below a root folder ("." for the root itself),
// pending files shown as <pending>. The calls are still made.
#pragma once
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "os/OS_FilesBelow.h"

namespace qxtest {

class DurableCallRecorder {
public:
    explicit DurableCallRecorder(const std::string& root) {
        root_ = std::filesystem::canonical(root).string();
        calls_.clear();
        OS_FilesBelow_SetDurableCalls({Sync, Rename});
    }
    ~DurableCallRecorder() { OS_FilesBelow_Reset(); }
    DurableCallRecorder(const DurableCallRecorder&) = delete;
    DurableCallRecorder& operator=(const DurableCallRecorder&) = delete;
    // The calls so far; clear it to start again.
    static std::vector<std::string>& Calls() { return calls_; }

private:
    static std::string Below(int folder, const char* name = nullptr) {
        std::filesystem::path path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(folder));
        if (name) path /= name;
        if (path.filename().string().starts_with(".qxsave-")) path.replace_filename("<pending>");
        return path.lexically_relative(root_).string();
    }
    static int Sync(int fd) {
        calls_.push_back("sync " + Below(fd));
        return fsync(fd);
    }
    static int Rename(int fromFolder, const char* from, int toFolder, const char* to) {
        calls_.push_back("rename " + Below(fromFolder, from) + " " + Below(toFolder, to));
        return renameat(fromFolder, from, toFolder, to);
    }
    static inline std::string root_;
    static inline std::vector<std::string> calls_;
};

}  // namespace qxtest
