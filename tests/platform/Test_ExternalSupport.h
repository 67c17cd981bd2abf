// The test library of native functions, copied where a test wants it.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "common/Test_Support.h"

namespace externaltest {

// A copy of the library at `path`, with "_ext_miwa12" renamed "_ext_mix@12": the two names have
// the same symbol-table hash, so the loader finds the function under its decorated name only.
inline void PlaceLibrary(const std::string& path) {
    std::string bytes = qxtest::ReadFile(QX_EXTERNAL_DOUBLE);
    const std::string plain("_ext_miwa12\0", 12), decorated("_ext_mix@12\0", 12);
    size_t renamed = 0;
    for (size_t at = bytes.find(plain); at != std::string::npos; at = bytes.find(plain, at)) {
        bytes.replace(at, plain.size(), decorated);
        ++renamed;
    }
    ASSERT_GT(renamed, 0u);
    qxtest::WriteFile(path, bytes);
}

}  // namespace externaltest
