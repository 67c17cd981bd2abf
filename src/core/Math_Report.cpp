/*
 * Prints the text as one prefixed line on the console.
 */
#include "core/Math_Report.h"

#include "core/Console.h"

void Math_ReportError(const char* text) { out_printf("ERROR!!! :: %s\n", text); }
