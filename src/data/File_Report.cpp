#include "data/File_Report.h"

#include "core/Console.h"

void File_ReportError(const char* text) { out_printf("ERROR!!! :: %s\n", text ? text : ""); }
