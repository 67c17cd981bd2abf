#include "data/Csv_Load.h"

#include <string>

#include "core/MemoryManager.h"
#include "core/Text_Support.h"
#include "data/DS_Grid.h"
#include "data/DS_Pool.h"
#include "data/Function_Data_Structures.h"
#include "data/LoadSave_Files.h"

namespace {
// The file's bytes as a terminated text, save area first. The file layer's block carries no
// terminator, so the text is a copy; a zero byte inside the file ends the text there.
bool ReadText(const char* name, std::string& text) {
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadSaveFile(name, &size);
    if (!bytes) bytes = LoadSave_ReadBundleFile(name, &size);
    if (!bytes) return false;
    text.assign(reinterpret_cast<const char*>(bytes), size_t(size));
    MemoryManager_Free(bytes);
    return true;
}

// The grid at the index when it was made at the asked size: a grid over the cell limit is left
// empty by its own resize, and filling that would only drop every field.
bool MadeAtSize(int32_t gridIndex, int32_t width, int32_t height) {
    const CDS_Grid* grid = g_DS.grids.Get(gridIndex);
    return grid && grid->Width() == width && grid->Height() == height;
}
}  // namespace

void Csv_SetGridCell(CDS_Grid* grid, int32_t column, int32_t row, const char* text) {
    if (!grid || !text || !grid->Contains(column, row)) return;
    ScopedValue cell;
    cell->InitString(text);
    grid->SetCell(column, row, *cell);
}

bool Csv_FillGrid(const std::vector<char*>& lines, int32_t gridIndex) {
    CDS_Grid* grid = g_DS.grids.Get(gridIndex);
    if (lines.empty() || !grid) return false;
    for (size_t row = 0; row < lines.size(); ++row) {
        const std::vector<std::string> fields = Csv_ReadFields(lines[row]);
        for (size_t column = 0; column < fields.size(); ++column)
            Csv_SetGridCell(grid, int32_t(column), int32_t(row), fields[column].c_str());
    }
    return true;
}

int32_t Csv_LoadGrid(const char* name) {
    std::string text;
    if (!name || !ReadText(name, text)) return -1;
    const int32_t count = Text_CountLines(text.c_str());
    // More lines than any grid may have cells: refused before the line table is built for them.
    if (count > DS_GRID_MAX_CELLS) return -1;
    const std::vector<char*> lines = Text_SplitLines(text.data(), count);
    if (lines.empty()) return -1;
    const int32_t width = Csv_CountColumns(lines[0]);
    const int32_t gridIndex = DS_CreateGrid(width, count);
    if (MadeAtSize(gridIndex, width, count) && Csv_FillGrid(lines, gridIndex)) return gridIndex;
    delete g_DS.grids.Detach(gridIndex);
    return -1;
}
