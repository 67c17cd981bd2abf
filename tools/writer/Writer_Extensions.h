// The builder of the extension chunk "EXTN": packages of files of functions, each level a table of
// record offsets (0 for an empty slot) after the record's own fields. Texts are pooled strings;
// an empty text is written as none (0).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "writer/Writer_Image.h"

namespace qxwriter {

struct ExtensionFunctionInfo {
    std::string name;
    uint32_t id = 0;
    uint32_t callingKind = 0;
    uint32_t returnType = 2;  // 1 string, 2 real
    std::string externalName;
    std::vector<uint32_t> argTypes;  // the count is their number
};

struct ExtensionFileInfo {
    std::string fileName;
    std::string finalName;
    std::string initName;
    uint32_t kind = 1;  // 1 library, 4 placeholder
    std::vector<std::optional<ExtensionFunctionInfo>> functions;
};

struct ExtensionPackageInfo {
    std::string name;
    std::string second;
    std::string third;
    std::vector<std::optional<ExtensionFileInfo>> files;
};

ChunkBody& AddExtensionChunk(ImageWriter& image, const std::vector<std::optional<ExtensionPackageInfo>>& packages);

}  // namespace qxwriter
