// Feeds arbitrary input to every ds text-form reader. The input's bytes, written as hex digits,
// are one text (so the fuzzer steers the byte stream itself); the input as it stands is another
// (the older pair text of maps, odd digits, stray characters). A text a reader takes must write
// back to a text that reads again into the same text; a text it refuses must leave it unchanged.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Stream_Memory.h"
#include "data/DS_Grid.h"
#include "data/DS_List.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "data/DS_Sequence.h"

namespace {
void Check(bool condition) {
    if (!condition) __builtin_trap();
}

template <typename T>
std::string TextOf(const T& structure) {
    CStream out;
    structure.WriteToStream(out);
    return out.ConvertToHex();
}

// Reads `text` into a structure holding one item and checks the round trip or the refusal;
// then `use` works on what was read.
// The written text is always in the current form, so it is read back without the legacy flag.
template <typename T, typename Make, typename Read, typename Use>
void Exercise(const std::string& text, bool legacy, Make make, Read read, Use use) {
    T* structure = make();
    const std::string before = TextOf(*structure);
    if (read(*structure, text.c_str(), legacy)) {
        const std::string written = TextOf(*structure);
        T* again = make();
        Check(read(*again, written.c_str(), false));
        Check(TextOf(*again) == written);
        delete again;
    } else {
        Check(TextOf(*structure) == before);
    }
    use(*structure);
    delete structure;
}

ScriptValue Item() { return ScriptValue::FromReal(42); }

void ReadAll(const std::string& text, bool legacy) {
    Exercise<CDS_List>(
        text, legacy, [] { auto* l = new CDS_List(); l->Add(Item()); return l; },
        [](CDS_List& l, const char* t, bool legacy) { return l.ReadFromText(t, legacy); },
        [](CDS_List& l) {
            l.Sort(true);
            l.Sort(false);
        });
    Exercise<CDS_Stack>(
        text, legacy, [] { auto* s = new CDS_Stack(); s->Push(Item()); return s; },
        [](CDS_Stack& s, const char* t, bool legacy) { return s.ReadFromText(t, legacy); },
        [](CDS_Stack& s) {
            while (s.Pop()) {
            }
        });
    Exercise<CDS_Queue>(
        text, legacy, [] { auto* q = new CDS_Queue(); q->Enqueue(Item()); return q; },
        [](CDS_Queue& q, const char* t, bool legacy) { return q.ReadFromText(t, legacy); },
        [](CDS_Queue& q) {
            q.Enqueue(Item());
            while (q.Dequeue()) {
            }
        });
    Exercise<CDS_Priority>(
        text, legacy, [] { auto* p = new CDS_Priority(); p->Add(Item(), Item()); return p; },
        [](CDS_Priority& p, const char* t, bool legacy) { return p.ReadFromText(t, legacy); },
        [](CDS_Priority& p) {
            ScriptValue taken = ScriptValue::OfKind(VALUE_UNDEFINED);
            while (p.Size() > 0) p.DeleteMax(taken);
            taken.FreePayload();
        });
    Exercise<CDS_Grid>(
        text, legacy, [] { return new CDS_Grid(1, 1); },
        [](CDS_Grid& g, const char* t, bool legacy) { return g.ReadFromText(t, legacy); },
        [](CDS_Grid& g) {
            g.Sort(0, 1);
            g.ApplyGridRegion(DS_GRID_SET, g, 0, 0, g.Width(), g.Height(), 1, 1);
        });
    // The map reader empties the map whatever the text, so a refusal leaves it empty. The pair
    // text adds repeated keys that the current form then merges, and keys that hash by address
    // (arrays) change places in every copy: so only the entry count is checked, once it settles.
    CDS_Map map;
    map.AddPair("k", 1, nullptr);
    if (map.ReadFromText(text.c_str())) {
        CDS_Map second, third;
        Check(second.ReadFromText(TextOf(map).c_str()));
        Check(third.ReadFromText(TextOf(second).c_str()));
        Check(third.Size() == second.Size());
    } else {
        Check(map.Size() == 0);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        ready = true;
        Console_SetEcho(false);
        Runtime_Error_SetCapture(true);
    }
    if (size == 0) return 0;
    const bool legacy = data[0] & 1;
    CStream bytes;
    bytes.Write(data + 1, int64_t(size - 1));
    ReadAll(bytes.ConvertToHex(), legacy);
    ReadAll(std::string(reinterpret_cast<const char*>(data), size).c_str(), legacy);
    DS_ResetState();
    return 0;
}
