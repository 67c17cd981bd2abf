// The keys of "options.ini" beside the game file. An option given on the command line wins over
// its key. The section [IO_VIRTUAL_BUTTONS] of the same file belongs to the input module.
#pragma once

class IniFile;

// [Windows], then [DEFAULT] OrientLandscape, OrientLandscapeFlipped, OrientPortrait,
// OrientPortraitFlipped, Debug and Trace.
void Runner_ReadOptionsIni(const IniFile& ini);

// [Windows] CreateTexturesOnDemand, VertexBufferMethod, AlternateSyncMethod, SleepMargin; each
// only when present.
void Runner_ReadWindowsIni(const IniFile& ini);
