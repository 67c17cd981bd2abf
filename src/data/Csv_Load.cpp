#include "data/Csv_Load.h"

#include "core/MemoryManager.h"
#include "core/Text_Support.h"
#include "data/DS_Grid.h"
#include "data/DS_Pool.h"
#include "data/File_Manage.h"
#include "data/Function_Data_Structures.h"

namespace {
// The file's text, save area first; nothing when neither place has it.
bool ReadText(const char* name, std::string& text) {
    int32_t size = 0;
    uint8_t* bytes = File_ReadFound(name, &size);
    if (!bytes) return false;
    text.assign(reinterpret_cast<const char*>(bytes), size_t(size));
    MemoryManager_Free(bytes);
    return true;
}
}  // namespace

bool Csv_FillGrid(const std::vector<char*>& lines, int32_t gridIndex) {
    CDS_Grid* grid = g_DS.grids.Get(gridIndex);
    if (!grid) return false;
    for (int32_t row = 0; row < int32_t(lines.size()) && row < grid->Height(); ++row) {
        std::vector<std::string> fields = Csv_ReadFields(lines[size_t(row)]);
        for (int32_t column = 0; column < int32_t(fields.size()) && column < grid->Width(); ++column) {
            ScopedValue cell;
            cell->InitString(fields[size_t(column)].c_str());
            grid->SetCell(column, row, *cell);
        }
    }
    return true;
}

int32_t Csv_LoadGrid(const char* name) {
    std::string text;
    if (!name || !ReadText(name, text)) return -1;
    int32_t count = Text_CountLines(text.c_str());
    std::vector<char*> lines = Text_SplitLines(text.data(), count);
    if (lines.empty()) return -1;
    int32_t width = Csv_CountColumns(lines[0]);
    int32_t gridIndex = DS_CreateGrid(width, count);
    CDS_Grid* grid = g_DS.grids.Get(gridIndex);
    bool made = grid && grid->Width() == width && grid->Height() == count;
    if (made && Csv_FillGrid(lines, gridIndex)) return gridIndex;
    delete g_DS.grids.Detach(gridIndex);
    return -1;
}
