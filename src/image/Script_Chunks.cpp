#include "image/Script_Chunks.h"

#include <utility>
#include <vector>

#include "core/Code_Support.h"
#include "core/Format_Number.h"
#include "core/Script_Table.h"
#include "image/Image_Reader.h"

namespace {

// The text of a string reference; null for 0. A script is found by its name, so a reference
// that does not lie inside the image is damage rather than no text.
const char* TextAt(const ImageReader& record, uint32_t ref, const char* what) {
    if (ref == 0) return nullptr;
    const char* text = record.StringAt(ref);
    if (!text) record.Fail(Format_Printf("script record at %u: its %s at %u lies outside the image", record.Begin(), what, ref));
    return text;
}

// A record of two words: the name and the code index (the game has code) or the source text.
void ReadRecord(const ImageReader& image, uint32_t offset, ScriptRecord& record) {
    if (offset == 0) return;
    ImageReader fields = image.View(offset, 8, "script record");
    record.present = true;
    record.name = TextAt(fields, fields.U32(), "name");
    const uint32_t word = fields.U32();
    if (Code_GameHasCode()) {
        record.codeIndex = int32_t(word);
    } else {
        record.text = TextAt(fields, word, "text");
    }
}

}  // namespace

void Script_Load(ImageReader& body) {
    Script_LoadRecords({});
    const uint32_t count = body.U32();
    if (!body.Fits(count, 4, "script records")) return;
    const ImageReader image = body.Whole();
    std::vector<ScriptRecord> records(count);
    for (ScriptRecord& record : records) ReadRecord(image, body.U32(), record);
    if (body.Ok()) Script_LoadRecords(records);
}

void Script_LoadGlobalInit(ImageReader& body) {
    std::vector<int32_t> codeIndices;
    const uint32_t count = body.U32();
    if (body.Fits(count, 4, "global initialisation list"))
        for (uint32_t k = 0; k < count; ++k) codeIndices.push_back(int32_t(body.U32()));
    Script_SetGlobalInit(std::move(codeIndices));
}

