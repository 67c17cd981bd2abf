/*
 * Hands report texts to the runtime error layer, null as empty text.
 */
#include "data/File_Report.h"

#include "core/Error_Runtime.h"

void File_ReportError(const char* text) { Error_ReportRuntime(text ? text : "", false); }
