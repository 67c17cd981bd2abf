// Arbitrary bytes as a CSV file read by load_csv, from a private save area: the grid must have a
// row per line, and nothing may crash however the quotes, commas and line ends fall.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Fuzz_Support.h"
#include "core/Console.h"
#include "core/Text_Support.h"
#include "data/Csv_Load.h"
#include "data/DS_Grid.h"
#include "data/DS_Pool.h"

namespace {
std::string g_file;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Console_SetEcho(false);
    g_file = fuzzsupport::SaveArea() + "/fuzz.csv";
    fuzzsupport::Plant(argc, argv,
                    {{"plain", "name,score\r\nAnn,12\r\nBob,7\n"},
                     {"quoted", "\"a,b\",\"say \"\"hi\"\"\",c\n\"multi\nline\",x\n,,\n"}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT32_MAX) return 0;
    if (!fuzzsupport::WriteFile(g_file, data, size)) std::abort();
    const int32_t index = Csv_LoadGrid("fuzz.csv");
    if (index >= 0) {
        const std::string text(reinterpret_cast<const char*>(data), size);
        const CDS_Grid* grid = g_DS.grids.Get(index);
        if (!grid || grid->Height() != Text_CountLines(text.c_str())) std::abort();
    }
    DS_ResetState();
    return 0;
}
