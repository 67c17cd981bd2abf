// The vertex_format_* builtins. Their complaints are not fatal: the game goes on, nothing changes.
#include <string>

#include "assets/Function_Vertex.h"
#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "render/GR_VertexFormat.h"

namespace {

// The two instance parameters stay unnamed because none of these builtins reads them. The macro is
// undefined again after the last builtin.
#define FORMAT_BUILTIN(name) void name(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args)

// Puts the script-visible name and "(): " before the text. The false marks the report as one the
// game survives, while the two reports in F_VertexFormatDelete pass true.
void Complain(const char* name, const char* text) {
    Error_ReportRuntime((std::string(name) + "(): " + text).c_str(), false);
}

// The builder's tests before an element is added, after the argument count; false after the report.
bool CanAdd(const char* name) {
    // A build must be open before the room test has anything to measure, so this test comes first
    // and a script that forgot to begin gets the fitting message.
    if (!GR_VertexFormat_Building()) {
        Complain(name, "haven't started a new format.");
        return false;
    }
    if (!GR_VertexFormat_HasRoom()) {
        Complain(name, "Too many elements");
        return false;
    }
    return true;
}

// The name used in complaints, with the type and usage pair handed to the builder.
struct FixedElement {
    const char* name;
    int32_t type;
    int32_t usage;
};
// These constants have static storage, which lets each one be a template argument by reference
// below.
constexpr FixedElement kPosition{"vertex_format_add_position", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION};
constexpr FixedElement kPosition3d{"vertex_format_add_position_3d", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_POSITION};
constexpr FixedElement kNormal{"vertex_format_add_normal", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_NORMAL};
constexpr FixedElement kColour{"vertex_format_add_colour", VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR};
// One constant serves both registered spellings, so a complaint raised through
// vertex_format_add_texcoord also names vertex_format_add_textcoord.
constexpr FixedElement kTexcoord{"vertex_format_add_textcoord", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD};

// Instantiated once per constant above. The registration table takes plain function pointers, so
// the element has to be fixed at compile time and not passed in.
template <const FixedElement& E>
FORMAT_BUILTIN(F_VertexFormatAddFixed) {
    // Set before any test, so each early return leaves -1. A successful add returns -1 as well;
    // the script learns of trouble from the report alone.
    Result_SetReal(result, -1);
    if (argc != 0) {
        Complain(E.name, "Illegal argument count");
        return;
    }
    if (CanAdd(E.name)) GR_VertexFormat_AddToBuild(E.type, E.usage);
}

// Opens the build that the add builtins extend and vertex_format_end closes. Builds don't nest: a
// second begin is refused and the open one stays as it was.
FORMAT_BUILTIN(F_VertexFormatBegin) {
    Result_SetReal(result, -1);
    if (argc != 0)
        Complain("vertex_format_begin", "Illegal argument count");
    else if (GR_VertexFormat_Building())
        Complain("vertex_format_begin", "Can't start a new format, still creating another one.");
    else
        GR_VertexFormat_BeginBuild();
}

// The only add whose type and usage come from the script, so both are checked before the builder
// sees them. The two arguments match the count in the registration table.
FORMAT_BUILTIN(F_VertexFormatAddCustom) {
    constexpr const char* kName = "vertex_format_add_custom";
    Result_SetReal(result, -1);
    if (!CanAdd(kName)) return;
    const int32_t type = Arg_GetInt32(args, 0);
    const int32_t usage = Arg_GetInt32(args, 1);
    // A size of 0 marks a type the builder doesn't know. The usage range includes both of its
    // ends.
    if (GR_VertexFormat_TypeSize(type) == 0)
        Complain(kName, "illegal types");
    else if (usage < VERTEX_USAGE_POSITION || usage > VERTEX_USAGE_LAST)
        Complain(kName, "illegal usage");
    else
        GR_VertexFormat_AddToBuild(type, usage);
}

// The -1 is replaced only when an open build is closed; the value from GR_VertexFormat_EndBuild is
// then what the script keeps as its format.
FORMAT_BUILTIN(F_VertexFormatEnd) {
    Result_SetReal(result, -1);
    if (argc != 0)
        Complain("vertex_format_end", "Illegal argument count");
    else if (!GR_VertexFormat_Building())
        Complain("vertex_format_end", "Can't end format, you haven't started one yet.");
    else
        Result_SetReal(result, GR_VertexFormat_EndBuild());
}

// The count is tested before args[0] is looked at, and the kind before the conversion to an index.
// The result is -1 even after a delete.
FORMAT_BUILTIN(F_VertexFormatDelete) {
    Result_SetReal(result, -1);
    if (argc != 1)
        Error_ReportRuntime("vertex_format_delete: Illegal argument count", true);
    else if (args[0].Kind() != VALUE_REAL)
        Error_ReportRuntime("vertex_format_delete: the format must be a number", true);
    else
        GR_VertexFormat_Delete(Arg_GetUInt32(args, 0));
}

#undef FORMAT_BUILTIN

// The last number of a row is the argument count, and it has to agree with what the function tests
// or reads.
constexpr BuiltinRegistration kFormats[] = {
    {"vertex_format_begin", F_VertexFormatBegin, 0},
    {"vertex_format_add_position", F_VertexFormatAddFixed<kPosition>, 0},
    {"vertex_format_add_position_3d", F_VertexFormatAddFixed<kPosition3d>, 0},
    {"vertex_format_add_normal", F_VertexFormatAddFixed<kNormal>, 0},
    {"vertex_format_add_colour", F_VertexFormatAddFixed<kColour>, 0},
    {"vertex_format_add_textcoord", F_VertexFormatAddFixed<kTexcoord>, 0},
    {"vertex_format_add_texcoord", F_VertexFormatAddFixed<kTexcoord>, 0},
    {"vertex_format_add_custom", F_VertexFormatAddCustom, 2},
    {"vertex_format_end", F_VertexFormatEnd, 0},
    {"vertex_format_delete", F_VertexFormatDelete, 1},
};

}  // namespace

void VertexFormat_RegisterBuiltins() { Code_Function_AddAll(kFormats); }
