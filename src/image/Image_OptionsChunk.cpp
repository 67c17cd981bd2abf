/*
 * Reads the game's options from a chunk body in either of two layouts and replaces the program's
 * options in one step. Option_Load copies the current options, picks the layout by the sign of the
 * first word and hands the copy to the matching loader; both loaders end with the list of
 * constants. Only a copy read without a fault reaches Option_Set. Bits that neither layout
 * carries, such as 0x80000, keep the value they had before.
 */
#include "image/Image_OptionsChunk.h"

#include <utility>

#include "data/Ini_File.h"
#include "image/Image_Reader.h"

namespace {

// Every bit the new layout's word carries: bits 0 to 26 except 0x80000.
constexpr uint32_t kNewLayoutBits = 0x07FFFFFF & ~0x80000u;
// The old layout has no words for these, and switches them off.
constexpr uint32_t kOldLayoutCleared = 0x1000000 | 0x2000000;

constexpr uint32_t kNewLayoutVersion = 2;

// The old layout: what each word of its row sets, in order.
enum class Word : uint8_t { Bit, BitAfterVersion4, Scale, Colour, Depth, Resolution, Frequency, Stored36, Stored40, ImageOffset, Value56, Unread };
struct OldWord {
    Word kind;
    uint32_t bit = 0;
};
// An entry's place in this row is its word's place in the chunk, so entries cannot be reordered or
// dropped. The 35 words put the constants at byte 140; Unread entries hold the place of words
// whose value is passed over.
constexpr OldWord kOldLayout[] = {
    {Word::Bit, 0x1},      {Word::Bit, 0x2},       {Word::Bit, 0x4},      {Word::Bit, 0x8},      {Word::Bit, 0x10},
    {Word::Scale},         {Word::Bit, 0x20},      {Word::Bit, 0x40},     {Word::Colour},        {Word::Bit, 0x80},
    {Word::Depth},         {Word::Resolution},     {Word::Frequency},     {Word::Bit, 0x100},    {Word::Stored36},
    {Word::Bit, 0x200},    {Word::Bit, 0x400},     {Word::Bit, 0x800},    {Word::Bit, 0x1000},   {Word::Bit, 0x2000},
    {Word::Bit, 0x4000},   {Word::Stored40},       {Word::Bit, 0x8000},   {Word::Bit, 0x10000},  {Word::Unread},
    {Word::Unread},        {Word::ImageOffset},    {Word::Bit, 0x20000},  {Word::Value56},       {Word::Bit, 0x40000},
    {Word::Unread},        {Word::Bit, 0x100000},  {Word::Bit, 0x200000}, {Word::Bit, 0x400000}, {Word::BitAfterVersion4, kOptionAfterVersion4},
};

void SetBit(GameOptions& options, uint32_t bit, bool on) { options.bits = on ? (options.bits | bit) : (options.bits & ~bit); }

void LoadConstants(ImageReader& body, GameOptions& options) {
    const uint32_t count = body.U32();
    // A constant is two 4-byte string references, hence 8 bytes. The lists are emptied only once
    // the count is known to fit, then filled in pairs so that a name and its value share an index.
    if (!body.Fits(count, 8, "constants")) return;
    options.constantNames.clear();
    options.constantValues.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = body.String();
        const char* value = body.String();
        std::string nameText = name ? name : "", valueText = value ? value : "";
        // If a name occurs twice, both pairs are listed and the later one decides the version
        // number.
        if (nameText == "VersionMajor") options.versionMajor = Ini_AtoI(valueText);
        if (nameText == "VersionMinor") options.versionMinor = Ini_AtoI(valueText);
        options.constantNames.push_back(std::move(nameText));
        options.constantValues.push_back(std::move(valueText));
    }
}

bool LoadNewLayout(ImageReader& body, uint8_t bytecodeVersion, GameOptions& options) {
    if (body.U32() != kNewLayoutVersion) return false;
    uint32_t readBits = kNewLayoutBits;
    if (bytecodeVersion <= 4) readBits &= ~kOptionAfterVersion4;
    // The mask is 0x07F7FFFF, or 0x0777FFFF up to bytecode version 4. Bits outside it come from
    // the options already set, whatever the chunk's word holds.
    options.bits = (options.bits & ~readBits) | (body.U32() & readBits);
    body.Skip(4);
    options.scale = body.I32();
    options.windowColour = body.U32();
    options.colourDepthCode = body.U32();
    options.resolutionCode = body.U32();
    options.frequencyCode = body.U32();
    // The numbers in stored36, stored40 and value56 are the byte offsets of their words in this
    // layout; the skips at 12 and 44 keep the later fields in step.
    options.stored36 = body.U32();
    options.stored40 = body.U32();
    body.Skip(8);
    options.imageOffset = body.U32();
    options.value56 = body.U32() != 0;
    LoadConstants(body, options);
    return true;
}

void LoadOldWord(const OldWord& word, uint32_t value, uint8_t bytecodeVersion, GameOptions& options) {
    switch (word.kind) {
    case Word::Bit: SetBit(options, word.bit, value != 0); break;
    case Word::BitAfterVersion4:
        // Up to version 4 the word is passed over and the bit keeps the value it had before the
        // load.
        if (bytecodeVersion > 4) SetBit(options, word.bit, value != 0);
        break;
    case Word::Scale: options.scale = int32_t(value); break;
    case Word::Colour: options.windowColour = value; break;
    case Word::Depth: options.colourDepthCode = value; break;
    case Word::Resolution: options.resolutionCode = value; break;
    case Word::Frequency: options.frequencyCode = value; break;
    case Word::Stored36: options.stored36 = value; break;
    case Word::Stored40: options.stored40 = value; break;
    case Word::ImageOffset: options.imageOffset = value; break;
    case Word::Value56: options.value56 = value != 0; break;
    case Word::Unread: break;
    }
}

void LoadOldLayout(ImageReader& body, uint8_t bytecodeVersion, GameOptions& options) {
    options.bits &= ~kOldLayoutCleared;
    // The word is read before its kind is looked at, so Unread words move the cursor as well.
    for (const OldWord& word : kOldLayout) LoadOldWord(word, body.U32(), bytecodeVersion, options);
    LoadConstants(body, options);
}

}  // namespace

bool Option_Load(ImageReader body, uint8_t bytecodeVersion, bool inAWindow) {
    // Read into a copy: a damaged chunk fails the load and must not leave half its words behind.
    GameOptions options = Options();
    if (body.I32() < 0) {
        // A layout version other than 2 gives false without a fault of its own, so the caller can
        // tell it from damage by the reader's Ok().
        if (!LoadNewLayout(body, bytecodeVersion, options)) return false;
    } else {
        body.SeekInside(0);  // the old layout's first word is its first option
        LoadOldLayout(body, bytecodeVersion, options);
    }
    if (!body.Ok()) return false;
    // This comes after the layouts, so that it wins over the full-screen bit the chunk has just
    // set.
    if (inAWindow) SetBit(options, kOptionFullScreen, false);
    Option_Set(std::move(options));
    return true;
}
