/*
 * Serialises extension packages as nested offset tables: a package record ends with the table of
 * its files, and a file record with the table of its functions. WriteRecordTable marks each filled
 * slot's position and then calls the writer for that level, so the order of calls in a writer is
 * the order of the fields in the image.
 */
#include "writer/Writer_Extensions.h"

#include "writer/Writer_Records.h"

namespace qxwriter {

namespace {

void Text(ChunkBody& body, const std::string& text) {
    if (text.empty()) body.NoString();
    else body.StringRef(text);
}

void WriteFunction(ChunkBody& body, const ExtensionFunctionInfo& function) {
    Text(body, function.name);
    body.U32(function.id);
    body.U32(function.callingKind);
    body.U32(function.returnType);
    Text(body, function.externalName);
    // The count precedes the types, so two arguments of types 1 and 2 come out as the words 2, 1,
    // 2.
    body.U32(uint32_t(function.argTypes.size()));
    for (uint32_t type : function.argTypes) body.U32(type);
}

void WriteFile(ImageWriter& image, ChunkBody& body, const ExtensionFileInfo& file) {
    Text(body, file.fileName);
    Text(body, file.finalName);
    Text(body, file.initName);
    body.U32(file.kind);
    WriteRecordTable(image, body, file.functions, WriteFunction);
}

void WritePackage(ImageWriter& image, ChunkBody& body, const ExtensionPackageInfo& package) {
    Text(body, package.name);
    Text(body, package.second);
    Text(body, package.third);
    WriteRecordTable(image, body, package.files,
                     [&image](ChunkBody& out, const ExtensionFileInfo& file) { WriteFile(image, out, file); });
}

}  // namespace

ChunkBody& AddExtensionChunk(ImageWriter& image, const std::vector<std::optional<ExtensionPackageInfo>>& packages) {
    return AddRecordTableChunk(image, "EXTN", packages, [&image](ChunkBody& body, const ExtensionPackageInfo& package) {
        WritePackage(image, body, package);
    });
}

}  // namespace qxwriter
