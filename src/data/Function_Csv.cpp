#include "data/Function_Csv.h"

#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Function_MathSupport.h"
#include "data/Csv_Load.h"
#include "data/DS_Pool.h"

namespace {
// A string names the file (one without text names nothing, so -1); any other kind is a script
// mistake worth a report.
void F_LoadCsv(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    if (args[0].Kind() != VALUE_STRING) {
        Error_ReportRuntime("load_csv - parameter should be a filename", false);
        Result_SetReal(result, -1);
        return;
    }
    Result_SetReal(result, Csv_LoadGrid(args[0].GetText()));
}

const FunctionEntry kCsvBuiltins[] = {
    {"load_csv", F_LoadCsv, 1, 1},
};
}  // namespace

void Function_Csv_Init() { Function_AddAll(kCsvBuiltins); }
