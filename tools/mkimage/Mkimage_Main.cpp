// mkimage <description.json> <out.win>: builds a data image from a description (Mkimage_Description.h).
#include <cstdio>
#include <string>

#include "Mkimage_Description.h"
#include "writer/Writer_File.h"

// Exit status 2 means a wrong argument count, 1 an exception from reading, building or writing,
// and 0 success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: mkimage <description.json> <out.win>\n", stderr);
        return 2;
    }
    const std::string descPath = argv[1];
    try {
        std::vector<uint8_t> text = qxwriter::ReadFileBytes(descPath);
        qxwriter::ImageWriter image;
        Description_Build(std::string(text.begin(), text.end()), std::filesystem::path(descPath).parent_path(), image);
        // Build() finishes before the output is opened, so a description that fails to parse or
        // assemble leaves an existing output file as it was.
        qxwriter::WriteFileBytes(argv[2], image.Build());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkimage: %s: %s\n", descPath.c_str(), e.what());
        return 1;
    }
    return 0;
}
