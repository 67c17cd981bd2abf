/*
 * Decodes the image's options chunk into one file-local record that Options() hands out read-only.
 * Option_Load tells two layouts apart by the sign of the first word: the new one packs its
 * switches into a single word, the old one spends a word on each and is walked by a table. Both
 * end in the same list of constants. Values go straight into the live record and constants are
 * appended to it, so Option_SetDefaults has to run before a load that should not add to the
 * previous one.
 */
#include "runner/Runner_OptionsChunk.h"

#include <climits>
#include <cstdlib>
#include <utility>

#include "runner/Runner_ImageReader.h"

namespace {

// Differs by one capital from g_Options, which holds the command line and INI settings; this
// record holds what the image says.
GameOptions g_options;

// Bits that the defaults turn on; every other bit starts at 0.
constexpr uint32_t kDefaultBits = 0x10 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x10000 | 0x40000;
// Bits that the defaults leave as the last options chunk set them.
constexpr uint32_t kKeptBits = kOptionNewAudio | kOptionAfterVersion4 | 0x1000000 | 0x2000000 | kOptionCollisionTree;
// Every bit the new layout's word carries: bits 0 to 26 except 0x80000.
constexpr uint32_t kNewLayoutBits = 0x07FFFFFF & ~0x80000u;

constexpr uint32_t kNewLayoutVersion = 2;

// The old layout: what each word of its row sets, in order.
enum class Word : uint8_t { Bit, BitAfterVersion4, Scale, Colour, Depth, Resolution, Frequency, Stored36, Stored40, ImageOffset, Value56, Unread };
// The bit counts only for the two Bit kinds; the other kinds leave it at 0.
struct OldWord {
    Word kind;
    uint32_t bit = 0;
};
// An entry's position is its place in the chunk: the ninth entry, Colour, takes the word at byte
// 32. Unread entries therefore have to stay, or all later words would land in the wrong option.
constexpr OldWord kOldLayout[] = {
    {Word::Bit, 0x1},      {Word::Bit, 0x2},       {Word::Bit, 0x4},      {Word::Bit, 0x8},      {Word::Bit, 0x10},
    {Word::Scale},         {Word::Bit, 0x20},      {Word::Bit, 0x40},     {Word::Colour},        {Word::Bit, 0x80},
    {Word::Depth},         {Word::Resolution},     {Word::Frequency},     {Word::Bit, 0x100},    {Word::Stored36},
    {Word::Bit, 0x200},    {Word::Bit, 0x400},     {Word::Bit, 0x800},    {Word::Bit, 0x1000},   {Word::Bit, 0x2000},
    {Word::Bit, 0x4000},   {Word::Stored40},       {Word::Bit, 0x8000},   {Word::Bit, 0x10000},  {Word::Unread},
    {Word::Unread},        {Word::ImageOffset},    {Word::Bit, 0x20000},  {Word::Value56},       {Word::Bit, 0x40000},
    {Word::Unread},        {Word::Bit, 0x100000},  {Word::Bit, 0x200000}, {Word::Bit, 0x400000}, {Word::BitAfterVersion4, kOptionAfterVersion4},
};

void SetBit(uint32_t bit, bool on) { g_options.bits = on ? (g_options.bits | bit) : (g_options.bits & ~bit); }

// atoi's reading of a number, with values past the int range held at its ends.
int32_t ParseVersionNumber(const char* text) {
    // Reading stops at the first character that is no digit, so "2.5" gives 2 and "abc" gives 0.
    // Where long has 64 bits, "3000000000" comes back as 2147483647.
    long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

void LoadConstants(ImageReader& body) {
    const uint32_t count = body.U32();
    // Each constant takes two 4-byte words, so the count is tested against 8 bytes apiece before
    // the loop trusts it. A count that does not fit leaves the list as it was, and the options
    // read before it stay.
    if (!body.Fits(count, 8, "constants")) return;
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = body.String();
        const char* value = body.String();
        // A string the reader cannot give arrives as null and is stored as empty text, which keeps
        // the names and values paired by index.
        std::string nameText = name ? name : "", valueText = value ? value : "";
        // The version constants are also kept in the list like the others; if a name occurs twice,
        // the later value wins.
        if (nameText == "VersionMajor") g_options.versionMajor = ParseVersionNumber(valueText.c_str());
        if (nameText == "VersionMinor") g_options.versionMinor = ParseVersionNumber(valueText.c_str());
        g_options.constantNames.push_back(std::move(nameText));
        g_options.constantValues.push_back(std::move(valueText));
    }
}

bool LoadNewLayout(ImageReader& body, uint8_t bytecodeVersion) {
    // The version is tested before anything is written, so an unknown one leaves the record
    // untouched.
    if (body.U32() != kNewLayoutVersion) return false;
    uint32_t readBits = kNewLayoutBits;
    if (bytecodeVersion <= 4) readBits &= ~kOptionAfterVersion4;
    // Only bits in readBits come from the file; the rest keep their present state. For bytecode 4
    // that includes kOptionAfterVersion4, which the file's word then cannot change.
    g_options.bits = (g_options.bits & ~readBits) | (body.U32() & readBits);
    body.Skip(4);
    g_options.scale = body.I32();
    g_options.windowColour = body.U32();
    g_options.colourDepthCode = body.U32();
    g_options.resolutionCode = body.U32();
    g_options.frequencyCode = body.U32();
    g_options.stored36 = body.U32();
    g_options.stored40 = body.U32();
    body.Skip(8);
    g_options.imageOffset = body.U32();
    g_options.value56 = body.U32() != 0;
    LoadConstants(body);
    return true;
}

void LoadOldWord(const OldWord& word, uint32_t value, uint8_t bytecodeVersion) {
    switch (word.kind) {
    case Word::Bit: SetBit(word.bit, value != 0); break;
    case Word::BitAfterVersion4:
        if (bytecodeVersion > 4) SetBit(word.bit, value != 0);
        break;
    case Word::Scale: g_options.scale = int32_t(value); break;
    case Word::Colour: g_options.windowColour = value; break;
    case Word::Depth: g_options.colourDepthCode = value; break;
    case Word::Resolution: g_options.resolutionCode = value; break;
    case Word::Frequency: g_options.frequencyCode = value; break;
    case Word::Stored36: g_options.stored36 = value; break;
    case Word::Stored40: g_options.stored40 = value; break;
    case Word::ImageOffset: g_options.imageOffset = value; break;
    case Word::Value56: g_options.value56 = value != 0; break;
    case Word::Unread: break;
    }
}

void LoadOldLayout(ImageReader& body, uint8_t bytecodeVersion) {
    // No word of the old layout sets these two bits, and Option_SetDefaults carries them over, so
    // they are cleared here.
    g_options.bits &= ~(0x1000000u | 0x2000000u);
    // The word is read before LoadOldWord looks at its kind, so unread entries also move the
    // reader on by one.
    for (const OldWord& word : kOldLayout) LoadOldWord(word, body.U32(), bytecodeVersion);
    LoadConstants(body);
}

}  // namespace

const GameOptions& Options() { return g_options; }

void Option_Reset() {
    g_options = GameOptions{};
    Option_SetDefaults();
}

// Builds the new record aside because some of its values come from the old one; the move then
// replaces everything else, the constant lists included.
void Option_SetDefaults() {
    GameOptions defaults;
    defaults.bits = kDefaultBits | (g_options.bits & kKeptBits);
    defaults.imageOffset = g_options.imageOffset;
    defaults.versionMajor = g_options.versionMajor;
    defaults.versionMinor = g_options.versionMinor;
    g_options = std::move(defaults);
    g_options.scale = 100;
    g_options.windowColour = 0xFFFFFF;
    g_options.value56 = 255;
}

bool Option_Load(ImageReader body, uint8_t bytecodeVersion, bool inAWindow) {
    const bool newLayout = body.I32() < 0;
    if (newLayout) {
        if (!LoadNewLayout(body, bytecodeVersion)) return false;
    } else {
        body.SeekInside(0);  // the old layout's first word is its first option
        LoadOldLayout(body, bytecodeVersion);
    }
    // Comes after the layouts because both of them write the full-screen bit.
    if (inAWindow) SetBit(kOptionFullScreen, false);
    return true;
}
