/*
 * Implements the gpu_* script calls over one shared object, g_GPUState. Setters put -1 in the
 * result first, then convert their arguments to 32-bit words and store them; getters read the
 * words back as flags, unsigned numbers or floats. States that need nothing but one value are rows
 * of two tables, and a template's index picks the row. Blending, fog, the write mask and the
 * samplers touch several states or bits at once and have functions of their own. A third table
 * gives the states names for a ds map, so that a script can save them there and apply them again
 * later.
 */
#include "assets/Function_Gpu.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Code_Args.h"
#include "core/Error_Runtime.h"
#include "core/Value_Convert.h"
#include "data/DS_Map.h"
#include "render/GR_Colour.h"
#include "render/GR_State.h"

namespace {

#define GPU_BUILTIN(name) \
    void name(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args)

// Every setter answers -1.
constexpr double kSetterResult = -1;
// Direct3D 9's blend factor numbers. Scripts pass and receive the same numbers through the ext
// calls, so changing one here would break the match with what scripts store.
constexpr int32_t kBlendZero = 1, kBlendOne = 2, kBlendInvSrcColour = 4, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6;
// The state that tells whether alpha has its own blend factors: SetBlend writes 0,
// gpu_set_blendmode_ext_sepalpha writes 1, and the state map carries it as "sepalphaenable".
constexpr int32_t kSeparateAlpha = 33;

// Passes false, the non-fatal form: after a wrong call the script goes on, with the default
// already in its result.
void Report(const std::string& text) { Error_ReportRuntime(text.c_str(), false); }

int32_t State(int32_t id) { return g_GPUState.GetRenderState(id); }
void SetState(int32_t id, int32_t value) { g_GPUState.SetRenderState(id, value); }
// Goes through uint32_t so that a word with its top bit set does not reach the script as a
// negative number: -1 becomes 4294967295.
double Unsigned(int32_t value) { return double(uint32_t(value)); }
// Float states are stored as the bit pattern of a 32-bit float, not as a rounded number: 1.0 is
// stored as 0x3F800000, which BitsFloat turns back into 1.0.
int32_t FloatBits(double value) { return std::bit_cast<int32_t>(Value_RealToFloat(value)); }
float BitsFloat(int32_t bits) { return std::bit_cast<float>(bits); }

// ---- setters of one render state ----

// How a one-value setter reads its value and says it was given the wrong count.
enum SetterKind { kTrueFalse, kTrueFalseBool, kSingle, kRef };

// One row per plain setter. The kind chooses both the text of the count message and, in
// F_SetState, whether the value is reduced to 0 or 1.
struct StateSetter {
    const char* name;
    int32_t id;
    SetterKind kind;
};

// The count message of a one-value setter: the true/false one keeps its form-feed.
std::string CountText(const StateSetter& s) {
    const std::string name = s.name;
    if (s.kind == kTrueFalse || s.kind == kTrueFalseBool)
        return name + "() - wrong number of parameters (takes a single true\x0C" "alse parameter)";
    if (s.kind == kRef) return name + "() - wrong number of parameters (takes a single reference value)";
    return name + "() - should be passed a single parameter";
}

// F_SetState<n> uses row n, and kGpuBuiltins binds the names by that number. A row put in the
// middle would shift the later ones onto the wrong state, so add new rows at the end.
constexpr StateSetter kStateSetters[] = {
    {"gpu_set_blendenable", GPU_RS_ALPHABLENDENABLE, kTrueFalse},
    {"gpu_set_ztestenable", GPU_RS_ZENABLE, kTrueFalse},
    {"gpu_set_zfunc", GPU_RS_ZFUNC, kSingle},
    {"gpu_set_zwriteenable", GPU_RS_ZWRITEENABLE, kTrueFalseBool},
    {"gpu_set_cullmode", GPU_RS_CULLMODE, kSingle},
    {"gpu_set_alphatestenable", GPU_RS_ALPHATESTENABLE, kTrueFalseBool},
    {"gpu_set_alphatestref", GPU_RS_ALPHAREF, kRef},
    {"gpu_set_alphatestfunc", GPU_RS_ALPHAFUNC, kSingle},
};

template <int32_t which>
GPU_BUILTIN(F_SetState) {
    // The row is fixed at compile time, so each script name gets its own function with no lookup
    // by name during the call.
    const StateSetter& s = kStateSetters[which];
    Result_SetReal(result, kSetterResult);
    if (argc != 1) {
        Report(CountText(s));
        return;
    }
    // Only kTrueFalseBool rows store a clean 0 or 1. A kTrueFalse row keeps the integer it was
    // given: gpu_set_blendenable(2) stores 2, which gpu_get_blendenable still answers as 1.
    SetState(s.id, s.kind == kTrueFalseBool ? int32_t(Arg_GetBool(args, 0)) : Arg_GetInt32(args, 0));
}

// ---- setters of several values, given one by one or as one array ----

// The n values of the call, from n arguments or from one array of exactly n; false after the
// report of `countText` or `arrayText`.
bool ValuesArg(int32_t argc, ScriptValue* args, int32_t n, const char* countText, const char* arrayText,
               double* out) {
    // The separate-argument form is tried first. The callers ask for 2 or 4 values, so a single
    // argument can never be mistaken for it and is left to mean the array form.
    if (argc == n) {
        for (int32_t i = 0; i < n; ++i) out[i] = Arg_GetReal(args, i);
        return true;
    }
    if (argc != 1) {
        Report(countText);
        return false;
    }
    const ScriptValue& v = args[0];
    // The tests run from left to right: the kind must be known before arr is used, and arr and
    // rowCount before the first row is read. The length must match exactly, so a longer array is
    // refused too. On false nothing has been written to out, so a caller must return without
    // reading it.
    if (v.Kind() != VALUE_ARRAY || !v.arr || v.arr->rowCount < 1 || v.arr->rows[0].length != n) {
        Report(arrayText);
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        ScriptValue item = v.arr->rows[0].items[i];
        out[i] = item.AsReal();
    }
    return true;
}

GPU_BUILTIN(F_SetFog) {
    Result_SetReal(result, kSetterResult);
    double v[4];
    if (!ValuesArg(argc, args, 4, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))",
                   "gpu_set_fog() - invalid array (must be 4 values)", v))
        return;
    // The enable value is stored before the early return, so switching fog off leaves colour,
    // start and end as they were, and the other three arguments are ignored though they must still
    // be given.
    const int32_t on = Value_RealToInt32(v[0]);
    SetState(GPU_RS_FOGENABLE, on);
    if (on == 0) return;
    // The alpha given is 255 whatever the script passes, which sets the top bit of the stored
    // word; that is why fog colours are read back through Unsigned.
    SetState(GPU_RS_FOGCOLOR, int32_t(GR_ColourWithAlpha(uint32_t(Value_RealToInt32(v[1])), 255)));
    // Start and end are distances with fractions, so they are stored as float bits. F_GetFog and
    // the isFloat rows of kStateKeys have to decode them the same way.
    SetState(GPU_RS_FOGSTART, FloatBits(v[2]));
    SetState(GPU_RS_FOGEND, FloatBits(v[3]));
}

// Writes the same pair for colour and alpha and clears the separate-alpha state. Without the last
// three lines' alpha and flag writes, factors from an earlier gpu_set_blendmode_ext_sepalpha would
// stay in force, and F_GetBlendMode would find no mode.
void SetBlend(int32_t source, int32_t destination) {
    SetState(GPU_RS_SRCBLEND, source);
    SetState(GPU_RS_SRCBLENDALPHA, source);
    SetState(GPU_RS_DESTBLEND, destination);
    SetState(GPU_RS_DESTBLENDALPHA, destination);
    SetState(kSeparateAlpha, 0);
}

// The blend modes of scripts: bm_normal 0, bm_add 1, bm_max 2, bm_subtract 3.
struct BlendPair {
    int32_t source, destination;
};
// The index is the script's mode number. The four pairs differ from each other, which lets
// F_GetBlendMode turn a pair back into one mode.
constexpr BlendPair kBlendModes[] = {{kBlendSrcAlpha, kBlendInvSrcAlpha},
                                     {kBlendSrcAlpha, kBlendOne},
                                     {kBlendSrcAlpha, kBlendInvSrcColour},
                                     {kBlendZero, kBlendInvSrcColour}};
// Bounds both the index in F_SetBlendMode and the search in F_GetBlendMode, so it must change
// together with the rows of kBlendModes.
constexpr int32_t kBlendModeCount = 4;

GPU_BUILTIN(F_SetBlendMode) {
    Result_SetReal(result, kSetterResult);
    if (argc != 1) {
        Report("gpu_set_blendmode() - should be passed a single parameter");
        return;
    }
    const int32_t mode = Arg_GetInt32(args, 0);
    // The unsigned comparison catches negative modes as well: -1 becomes 4294967295, which is not
    // below 4, so it falls back to row 0, bm_normal, just as mode 7 does.
    const BlendPair pair = kBlendModes[uint32_t(mode) < uint32_t(kBlendModeCount) ? mode : 0];
    SetBlend(pair.source, pair.destination);
}

// Takes raw factor numbers and uses them for alpha too. The pair (5, 6) stores just what bm_normal
// does, so gpu_get_blendmode then answers 0.
GPU_BUILTIN(F_SetBlendModeExt) {
    Result_SetReal(result, kSetterResult);
    double v[2];
    if (ValuesArg(argc, args, 2, "gpu_set_blendmode_ext() - should be passed two parameters",
                  "gpu_set_blendmode_ext() - invalid array (must be 2 values)", v))
        SetBlend(Value_RealToInt32(v[0]), Value_RealToInt32(v[1]));
}

GPU_BUILTIN(F_SetBlendModeExtSepAlpha) {
    Result_SetReal(result, kSetterResult);
    double v[4];
    if (!ValuesArg(argc, args, 4, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
                   "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)", v))
        return;
    // The order is source, destination, source alpha, destination alpha, the same in which
    // gpu_get_blendmode_ext_sepalpha returns them, so its array can be handed straight back.
    SetState(GPU_RS_SRCBLEND, Value_RealToInt32(v[0]));
    SetState(GPU_RS_DESTBLEND, Value_RealToInt32(v[1]));
    SetState(GPU_RS_SRCBLENDALPHA, Value_RealToInt32(v[2]));
    SetState(GPU_RS_DESTBLENDALPHA, Value_RealToInt32(v[3]));
    SetState(kSeparateAlpha, 1);
}

GPU_BUILTIN(F_SetColourWriteEnable) {
    Result_SetReal(result, kSetterResult);
    double v[4];
    if (!ValuesArg(argc, args, 4, "gpu_set_colourwriteenable() - should be passed four parameters",
                   "gpu_set_colourwriteenable() - invalid array (must be 4 values)", v))
        return;
    int32_t mask = 0;
    // Value i becomes bit i, and anything other than zero sets it: (1, 1, 1, 0) gives 1 + 2 + 4 =
    // 7. F_GetColourWriteEnable takes the bits apart in the same order.
    for (int32_t i = 0; i < 4; ++i) mask |= v[i] != 0 ? 1 << i : 0;
    SetState(GPU_RS_COLORWRITEENABLE, mask);
}

// ---- samplers ----

// Kinds first and first + 1 of one stage (all stages for -1): 0 when `on`, else 1.
void SetSamplerPair(int32_t stage, int32_t first, bool on) {
    // Relies on the two kinds of a pair having consecutive numbers: magnify then minify filter,
    // address u then address v. Renumbering the sampler kinds would make one switch change half of
    // another pair.
    for (int32_t s = 0; s < GPU_SAMPLER_STAGES; ++s) {
        if (stage != -1 && s != stage) continue;
        g_GPUState.SetSamplerState(s, first, on ? 0 : 1);
        g_GPUState.SetSamplerState(s, first + 1, on ? 0 : 1);
    }
}

template <int32_t first>
GPU_BUILTIN(F_SetSamplerAll) {
    Result_SetReal(result, kSetterResult);
    if (argc != 1) {
        Report(first == GPU_SAMPLER_MAGFILTER ? "gpu_set_texfilter() - should be passed a single parameter"
                                              : "gpu_set_texrepeat() - should be passed a single parameter");
        return;
    }
    // The -1 stands for all stages and comes only from here; the ext form below refuses a stage of
    // -1 from a script.
    SetSamplerPair(-1, first, Arg_GetBool(args, 0));
}

template <int32_t first>
GPU_BUILTIN(F_SetSamplerExt) {
    Result_SetReal(result, kSetterResult);
    if (argc != 2) {
        Report(first == GPU_SAMPLER_MAGFILTER
                   ? "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"
                   : "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)");
        return;
    }
    const int32_t stage = Arg_GetInt32(args, 0);
    // A stage out of range is dropped without a report. The unsigned comparison also rejects
    // negative stages, so -1 cannot reach SetSamplerPair and change every stage.
    if (uint32_t(stage) < uint32_t(GPU_SAMPLER_STAGES)) SetSamplerPair(stage, first, Arg_GetBool(args, 1));
}

GPU_BUILTIN(F_PushState) {
    Result_SetReal(result, kSetterResult);
    g_GPUState.Push();
}

GPU_BUILTIN(F_PopState) {
    Result_SetReal(result, kSetterResult);
    g_GPUState.Pop();
}

// ---- getters ----

// The getter's count test: false after its report, the result then its initial value.
bool NoArgs(ScriptValue& result, int32_t argc, const char* name, double initial) {
    // Written before the count test so that a refused call still has a defined result, and so that
    // F_GetBlendMode can simply return to answer its initial -1.
    Result_SetReal(result, initial);
    if (argc == 0) return true;
    Report(std::string(name) + "() - shouldn't take any arguments");
    return false;
}

enum GetterKind { kFlag, kValue };
struct StateGetter {
    const char* name;
    int32_t id;
    GetterKind kind;
};
// F_GetState<n> uses row n. The order is not that of kStateSetters: cullmode is row 3 and
// zwriteenable row 4 here, the reverse of the setters, so an index cannot be carried over from one
// table to the other.
constexpr StateGetter kStateGetters[] = {
    {"gpu_get_blendenable", GPU_RS_ALPHABLENDENABLE, kFlag},
    {"gpu_get_ztestenable", GPU_RS_ZENABLE, kFlag},
    {"gpu_get_zfunc", GPU_RS_ZFUNC, kValue},
    {"gpu_get_cullmode", GPU_RS_CULLMODE, kValue},
    {"gpu_get_zwriteenable", GPU_RS_ZWRITEENABLE, kFlag},
    {"gpu_get_alphatestenable", GPU_RS_ALPHATESTENABLE, kFlag},
    {"gpu_get_alphatestref", GPU_RS_ALPHAREF, kValue},
    {"gpu_get_alphatestfunc", GPU_RS_ALPHAFUNC, kValue},
    {"gpu_get_blendmode_src", GPU_RS_SRCBLEND, kValue},
    {"gpu_get_blendmode_dest", GPU_RS_DESTBLEND, kValue},
    {"gpu_get_blendmode_srcalpha", GPU_RS_SRCBLENDALPHA, kValue},
    {"gpu_get_blendmode_destalpha", GPU_RS_DESTBLENDALPHA, kValue},
};

template <int32_t which>
GPU_BUILTIN(F_GetState) {
    const StateGetter& g = kStateGetters[which];
    if (!NoArgs(result, argc, g.name, 0)) return;
    const int32_t value = State(g.id);
    // Flags come back as exactly 0 or 1 even if another non-zero number was stored; values come
    // back as the whole unsigned word.
    Result_SetReal(result, g.kind == kFlag ? (value != 0 ? 1 : 0) : Unsigned(value));
}

GPU_BUILTIN(F_GetFog) {
    // Same order as the arguments of gpu_set_fog: enable, colour, start, end. The colour includes
    // the alpha that the setter added, so it is a larger number than the one the script passed.
    const double values[4] = {State(GPU_RS_FOGENABLE) != 0 ? 1.0 : 0.0, Unsigned(State(GPU_RS_FOGCOLOR)),
                              BitsFloat(State(GPU_RS_FOGSTART)), BitsFloat(State(GPU_RS_FOGEND))};
    Result_SetRealRow(result, values, 4);
}

GPU_BUILTIN(F_GetBlendMode) {
    if (!NoArgs(result, argc, "gpu_get_blendmode", -1)) return;
    const int32_t source = State(GPU_RS_SRCBLEND), destination = State(GPU_RS_DESTBLEND);
    // A mode sets the same factors for colour and alpha, so if they differ no mode can describe
    // the state and the answer stays -1.
    if (State(GPU_RS_SRCBLENDALPHA) != source || State(GPU_RS_DESTBLENDALPHA) != destination) return;
    // A pair found in kBlendModes answers with its index, for example source 5 and destination 2
    // with mode 1; a pair that is not there leaves the -1.
    for (int32_t mode = 0; mode < kBlendModeCount; ++mode)
        if (kBlendModes[mode].source == source && kBlendModes[mode].destination == destination)
            Result_SetReal(result, mode);
}

// The values of these render states as unsigned numbers.
void SetStatesResult(ScriptValue& result, std::initializer_list<int32_t> ids) {
    // Room for four values, the longest list passed below. A caller with more ids must enlarge
    // this first, as the loop does not test n.
    double values[4];
    int32_t n = 0;
    for (int32_t id : ids) values[n++] = Unsigned(State(id));
    Result_SetRealRow(result, values, n);
}

GPU_BUILTIN(F_GetBlendModeExt) {
    if (NoArgs(result, argc, "gpu_get_blendmode_ext", -1)) SetStatesResult(result, {GPU_RS_SRCBLEND, GPU_RS_DESTBLEND});
}

GPU_BUILTIN(F_GetBlendModeExtSepAlpha) {
    if (NoArgs(result, argc, "gpu_get_blendmode_ext_sepalpha", -1))
        SetStatesResult(result, {GPU_RS_SRCBLEND, GPU_RS_DESTBLEND, GPU_RS_SRCBLENDALPHA, GPU_RS_DESTBLENDALPHA});
}

GPU_BUILTIN(F_GetColourWriteEnable) {
    if (!NoArgs(result, argc, "gpu_get_colorwriteenable_r", 0)) return;
    const int32_t mask = State(GPU_RS_COLORWRITEENABLE);
    // Shifts bind tighter than the & here, so each entry is one bit of the mask: 7 gives 1, 1, 1,
    // 0.
    const double values[4] = {double(mask & 1), double(mask >> 1 & 1), double(mask >> 2 & 1), double(mask >> 3 & 1)};
    Result_SetRealRow(result, values, 4);
}

template <int32_t kind>
GPU_BUILTIN(F_GetSampler) {
    // Reads stage 0 and the first kind of the pair only. After an ext setter has changed another
    // stage, this answer does not speak for that stage. A stored 0 means on, matching
    // SetSamplerPair, hence the comparison with 0.
    if (NoArgs(result, argc, kind == GPU_SAMPLER_MAGFILTER ? "gpu_get_texfilter" : "gpu_get_texrepeat", 0))
        Result_SetBool(result, g_GPUState.GetSamplerState(0, kind) == 0);
}

template <int32_t kind>
GPU_BUILTIN(F_GetSamplerExt) {
    Result_SetReal(result, 0);
    if (argc != 1) {
        Report(kind == GPU_SAMPLER_MAGFILTER
                   ? "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"
                   : "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index");
        return;
    }
    const int32_t stage = Arg_GetInt32(args, 0);
    // A stage out of range leaves the 0 set at the top and gives no report.
    if (uint32_t(stage) < uint32_t(GPU_SAMPLER_STAGES))
        Result_SetBool(result, g_GPUState.GetSamplerState(stage, kind) == 0);
}

// ---- the state as a ds map ----

struct StateKey {
    const char* key;
    int32_t id;
    bool isFloat;
};
// Read by both directions: F_GetStateMap writes a key per row and ApplyStateEntry looks keys up
// here, so a new row is saved and restored at once. isFloat must agree with how the setter stores
// the state, or a distance would be read as a huge integer.
constexpr StateKey kStateKeys[] = {
    {"blendenable", GPU_RS_ALPHABLENDENABLE, false}, {"ztestenable", GPU_RS_ZENABLE, false},
    {"zfunc", GPU_RS_ZFUNC, false},                  {"zwriteenable", GPU_RS_ZWRITEENABLE, false},
    {"fogenable", GPU_RS_FOGENABLE, false},          {"fogcolor", GPU_RS_FOGCOLOR, false},
    {"fogstart", GPU_RS_FOGSTART, true},             {"fogend", GPU_RS_FOGEND, true},
    {"cullmode", GPU_RS_CULLMODE, false},            {"srcblend", GPU_RS_SRCBLEND, false},
    {"destblend", GPU_RS_DESTBLEND, false},          {"srcblendalpha", GPU_RS_SRCBLENDALPHA, false},
    {"destblendalpha", GPU_RS_DESTBLENDALPHA, false}, {"sepalphaenable", kSeparateAlpha, false},
    {"colorwriteenable", GPU_RS_COLORWRITEENABLE, false}, {"alphatestenable", GPU_RS_ALPHATESTENABLE, false},
    {"alphatestref", GPU_RS_ALPHAREF, false},        {"alphatestfunc", GPU_RS_ALPHAFUNC, false},
};
// Sampler key prefixes, by kind.
constexpr const char* kSamplerPrefixes[GPU_SAMPLER_KINDS] = {"magfilter", "minfilter", "addressu", "addressv"};

GPU_BUILTIN(F_GetStateMap) {
    // Makes a new map on every call and returns its index; nothing here destroys it, so it lives
    // on after the call for the script to use.
    const int32_t index = DS_CreateMapFromPairs(nullptr, 0);
    CDS_Map* map = DS_GetMap(index);
    Result_SetReal(result, index);
    if (!map) return;
    for (const StateKey& k : kStateKeys)
        map->AddPair(k.key, k.isFloat ? double(BitsFloat(State(k.id))) : Unsigned(State(k.id)), nullptr);
    for (int32_t kind = 0; kind < GPU_SAMPLER_KINDS; ++kind) {
        for (int32_t stage = 0; stage < GPU_SAMPLER_STAGES; ++stage) {
            // The longest prefix has 9 characters, and an int needs at most 11 more with its sign,
            // so 32 bytes hold the key and its terminator. Keys look like "magfilter0" or
            // "addressu3".
            char key[32];
            std::snprintf(key, sizeof key, "%s%d", kSamplerPrefixes[kind], stage);
            map->AddPair(key, Unsigned(g_GPUState.GetSamplerState(stage, kind)), nullptr);
        }
    }
}

// A map value as a 32-bit state: the map holds them as unsigned numbers (a fog colour with its
// alpha is above the int32 range), so they are wrapped into 32 bits rather than clamped.
int32_t StateWord(ScriptValue value) { return int32_t(uint32_t(Value_RealToInt64(value.AsReal()))); }

// One map entry applied: a render-state key, else a sampler prefix and its stage; others ignored.
void ApplyStateEntry(const char* key, ScriptValue value) {
    for (const StateKey& k : kStateKeys) {
        if (std::strcmp(key, k.key) != 0) continue;
        // The inverse of what F_GetStateMap wrote: floats go back to their bits, other numbers are
        // wrapped, so 4278190335 is stored again as 0xFF0000FF.
        SetState(k.id, k.isFloat ? FloatBits(value.AsReal()) : StateWord(value));
        return;
    }
    for (int32_t kind = 0; kind < GPU_SAMPLER_KINDS; ++kind) {
        const size_t length = std::strlen(kSamplerPrefixes[kind]);
        if (std::strncmp(key, kSamplerPrefixes[kind], length) != 0) continue;
        // The digits after the prefix are the stage: "addressu3" gives kind 2 in the prefix list
        // and stage 3. The range is tested while the number is still a long, before it is narrowed
        // to int32_t.
        const long stage = std::strtol(key + length, nullptr, 10);
        if (stage >= 0 && stage < GPU_SAMPLER_STAGES) g_GPUState.SetSamplerState(int32_t(stage), kind, StateWord(value));
        return;
    }
}

GPU_BUILTIN(F_SetStateMap) {
    Result_SetReal(result, kSetterResult);
    if (argc != 1) {
        Report("gpu_set_state() - wrong number of arguments - should take ds_map");
        return;
    }
    const CDS_Map* map = DS_GetMap(Arg_GetInt32(args, 0));
    if (!map) {
        Report("gpu_set_state() - ds_map index is invalid");
        return;
    }
    // Each entry is applied on its own, so a map with a few keys changes just those states and
    // leaves the others alone; an empty map changes nothing.
    for (const ScriptValue* key = map->FindFirstKey(); key; key = map->FindNextKey(*key)) {
        // Keys that are not strings cannot name a state and are skipped. Find needs no null test
        // below because the key has just come from this same map.
        const char* text = key->Kind() == VALUE_STRING ? key->GetText() : nullptr;
        if (text) ApplyStateEntry(text, map->Find(*key)->value);
    }
}

// Binds script names to functions in registration order. The number in F_SetState and F_GetState
// is a row of its own table, not a position in this list. Setters that take arguments are
// registered with BUILTIN_ARGS_ANY and test argc themselves, which lets them accept an array and
// give their own messages.
const BuiltinRegistration kGpuBuiltins[] = {
    {"gpu_set_blendenable", F_SetState<0>, BUILTIN_ARGS_ANY, 1},
    {"gpu_set_ztestenable", F_SetState<1>, BUILTIN_ARGS_ANY, 1},
    {"gpu_set_zfunc", F_SetState<2>, BUILTIN_ARGS_ANY, 1},
    {"gpu_set_zwriteenable", F_SetState<3>, BUILTIN_ARGS_ANY, 1},
    {"gpu_set_fog", F_SetFog, BUILTIN_ARGS_ANY, 1},
    {"gpu_set_cullmode", F_SetState<4>, BUILTIN_ARGS_ANY, 1},
    {"gpu_set_blendmode", F_SetBlendMode, BUILTIN_ARGS_ANY, 1},
    {"gpu_set_blendmode_ext", F_SetBlendModeExt, BUILTIN_ARGS_ANY, 1},
    {"gpu_set_blendmode_ext_sepalpha", F_SetBlendModeExtSepAlpha, BUILTIN_ARGS_ANY, 1},
    {"gpu_set_colorwriteenable", F_SetColourWriteEnable, BUILTIN_ARGS_ANY, 1},
    {"gpu_set_alphatestenable", F_SetState<5>, BUILTIN_ARGS_ANY, 1},
    {"gpu_set_alphatestref", F_SetState<6>, BUILTIN_ARGS_ANY, 1},
    {"gpu_set_alphatestfunc", F_SetState<7>, BUILTIN_ARGS_ANY, 1},
    {"gpu_set_texfilter", F_SetSamplerAll<GPU_SAMPLER_MAGFILTER>, BUILTIN_ARGS_ANY, 1},
    {"gpu_set_texfilter_ext", F_SetSamplerExt<GPU_SAMPLER_MAGFILTER>, BUILTIN_ARGS_ANY, 1},
    {"gpu_set_texrepeat", F_SetSamplerAll<GPU_SAMPLER_ADDRESSU>, BUILTIN_ARGS_ANY, 1},
    {"gpu_set_texrepeat_ext", F_SetSamplerExt<GPU_SAMPLER_ADDRESSU>, BUILTIN_ARGS_ANY, 1},
    {"gpu_push_state", F_PushState, 0, 1},
    {"gpu_pop_state", F_PopState, 0, 1},
    {"gpu_set_state", F_SetStateMap, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_blendenable", F_GetState<0>, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_ztestenable", F_GetState<1>, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_zfunc", F_GetState<2>, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_cullmode", F_GetState<3>, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_zwriteenable", F_GetState<4>, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_alphatestenable", F_GetState<5>, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_alphatestref", F_GetState<6>, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_alphatestfunc", F_GetState<7>, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_blendmode_src", F_GetState<8>, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_blendmode_dest", F_GetState<9>, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_blendmode_srcalpha", F_GetState<10>, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_blendmode_destalpha", F_GetState<11>, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_fog", F_GetFog, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_blendmode", F_GetBlendMode, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_blendmode_ext", F_GetBlendModeExt, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_blendmode_ext_sepalpha", F_GetBlendModeExtSepAlpha, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_colorwriteenable", F_GetColourWriteEnable, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_texfilter", F_GetSampler<GPU_SAMPLER_MAGFILTER>, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_texfilter_ext", F_GetSamplerExt<GPU_SAMPLER_MAGFILTER>, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_texrepeat", F_GetSampler<GPU_SAMPLER_ADDRESSU>, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_texrepeat_ext", F_GetSamplerExt<GPU_SAMPLER_ADDRESSU>, BUILTIN_ARGS_ANY, 1},
    {"gpu_get_state", F_GetStateMap, 0, 1},
};

}  // namespace

// The span points into a static array, so it stays valid for the whole run and the caller must not
// free it.
std::span<const BuiltinRegistration> Gpu_Builtins() { return kGpuBuiltins; }
