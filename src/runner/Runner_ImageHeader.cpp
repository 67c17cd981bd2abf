/*
 * Holds the image header record and puts its defaults back.
 */
#include "runner/Runner_ImageHeader.h"

RunnerImageHeader g_ImageHeader;

void Runner_ResetImageHeader() { g_ImageHeader = RunnerImageHeader{}; }
