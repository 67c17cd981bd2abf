/*
 * Turns two chunk bodies of the data image into the options record and language table of
 * g_Options. A ChunkReader pairs a body with its image, and its word reads are unchecked, so each
 * loader proves the size first and reads afterwards. Results are built in a local record or table
 * and moved into g_Options once every read has succeeded. The bytecode version in g_ImageHeader
 * decides whether one option bit is taken, so it has to be set before the options are loaded.
 */
#include "runner/Option_Chunks.h"

#include <optional>
#include <string>
#include <vector>

#include "core/Console.h"
#include "data/Ini_File.h"
#include "runner/Runner_ImageHeader.h"
#include "runner/Runner_Options.h"

namespace {

// Options that the defaults leave as the last "OPTN" read set them.
constexpr uint32_t kStickyBits = OPTION_NEW_AUDIO | OPTION_BYTECODE_ABOVE_4 | 0x1000000 | 0x2000000 | OPTION_COLLISION_TREE;
// Every bit from 0x1 to 0x4000000 is an option except 0x80000, which is never read.
constexpr uint32_t kNewLayoutBits = (OPTION_COLLISION_TREE << 1) - 1 - 0x80000;
// The old layout has no word for these two bits. The record starts as a copy of the last one, so
// they would otherwise survive from an earlier load.
constexpr uint32_t kOldLayoutCleared = 0x1000000 | 0x2000000;
constexpr int32_t kNewLayoutVersion = 2;
constexpr size_t kNewLayoutConstants = 60;  // the count; the pairs follow

// Reads a chunk body whose size the caller has checked, and string references into the image.
class ChunkReader {
public:
    ChunkReader(std::span<const uint8_t> image, std::span<const uint8_t> body) : m_image(image), m_body(body) {}

    bool Holds(uint64_t bytes) const { return bytes <= m_body.size(); }
    // Whether `count` records of `words` words each fit after the first `offset` bytes.
    bool HoldsRecords(size_t offset, uint64_t count, uint64_t words) const {
        // Dividing keeps a huge count from overflowing, and testing the offset first keeps the
        // subtraction from wrapping. With 52 bytes, offset 20 and 4 words a record, 32 / 4 / 4
        // allows 2 records.
        return Holds(offset) && count <= (m_body.size() - offset) / 4 / words;
    }
    uint32_t U32(size_t offset) const { return LittleEndian(m_body, offset); }
    int32_t I32(size_t offset) const { return static_cast<int32_t>(U32(offset)); }

    // The text of the string reference at `offset`: a u32 offset into the image of text whose byte
    // length is the u32 before it; offset 0 is the empty text. None when it lies outside the image.
    std::optional<std::string> Text(size_t offset) const {
        const uint32_t at = U32(offset);
        if (at == 0) return std::string();
        // The length word sits in the 4 bytes before the text, so a smaller offset would reach
        // before the image. An offset equal to the image size passes, but then only a length of 0
        // does.
        if (at < 4 || at > m_image.size()) return std::nullopt;
        const uint32_t length = LittleEndian(m_image, at - 4);
        // Compared by subtraction because offset plus length could wrap in 32 bits.
        if (length > m_image.size() - at) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(m_image.data()) + at, length);
    }

    // `count` texts from `offset` on, or none when one is damaged; the caller has checked the size.
    std::optional<std::vector<std::string>> Texts(size_t offset, size_t count) const {
        std::vector<std::string> texts;
        texts.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            std::optional<std::string> text = Text(offset + 4 * i);
            if (!text) return std::nullopt;
            texts.push_back(std::move(*text));
        }
        return texts;
    }

private:
    static uint32_t LittleEndian(std::span<const uint8_t> bytes, size_t offset) {
        // Assembled byte by byte, so neither the alignment of the offset nor the byte order of the
        // machine matters.
        return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
               uint32_t(bytes[offset + 3]) << 24;
    }

    std::span<const uint8_t> m_image;
    std::span<const uint8_t> m_body;
};

bool ReportDamaged(const char* chunk) {
    dbg_printf("The %s chunk is damaged: a count or offset lies outside the image\n", chunk);
    return false;
}

void SetBit(OptionRecord& record, uint32_t bit, bool on) {
    record.bits = on ? record.bits | bit : record.bits & ~bit;
}

// The words of the old layout, in order. The constant count follows them.
enum class OldWord { Bit, BitAbove4, Scale, Field, Option56, Unread };

struct OldLayoutWord {
    OldWord kind;
    uint32_t bit = 0;
    uint32_t OptionRecord::*field = nullptr;
};

// The position in this table is the position in the chunk: entry i is read from byte 4 * i. The
// Unread entries hold their places, and dropping one would shift every later option.
constexpr OldLayoutWord kOldLayout[] = {
    {OldWord::Bit, OPTION_FULLSCREEN},
    {OldWord::Bit, 0x2},
    {OldWord::Bit, OPTION_NEW_AUDIO},
    {OldWord::Bit, 0x8},
    {OldWord::Bit, OPTION_SHOW_CURSOR},
    {OldWord::Scale},
    {OldWord::Bit, 0x20},
    {OldWord::Bit, 0x40},
    {OldWord::Field, 0, &OptionRecord::windowColour},
    {OldWord::Bit, OPTION_CHANGE_DISPLAY_MODE},
    {OldWord::Field, 0, &OptionRecord::colourDepthCode},
    {OldWord::Field, 0, &OptionRecord::resolutionCode},
    {OldWord::Field, 0, &OptionRecord::frequencyCode},
    {OldWord::Bit, 0x100},
    {OldWord::Field, 0, &OptionRecord::stored36},
    {OldWord::Bit, OPTION_ALT_ENTER_FULLSCREEN},
    {OldWord::Bit, 0x400},
    {OldWord::Bit, 0x800},
    {OldWord::Bit, 0x1000},
    {OldWord::Bit, 0x2000},
    {OldWord::Bit, 0x4000},
    {OldWord::Field, 0, &OptionRecord::stored40},
    {OldWord::Bit, OPTION_FREEZE_ON_LOST_FOCUS},
    {OldWord::Bit, 0x10000},
    {OldWord::Unread},
    {OldWord::Unread},
    {OldWord::Field, 0, &OptionRecord::imageOffset},
    {OldWord::Bit, 0x20000},
    {OldWord::Option56},
    {OldWord::Bit, 0x40000},
    {OldWord::Unread},
    {OldWord::Bit, 0x100000},
    {OldWord::Bit, OPTION_ALL_ERRORS_FATAL},
    {OldWord::Bit, OPTION_UNSET_VARIABLE_MARKER},
    {OldWord::BitAbove4, OPTION_BYTECODE_ABOVE_4},
};
// 35 words put the constant count at byte 140 and the first pair at byte 144.
constexpr size_t kOldLayoutConstants = 4 * std::size(kOldLayout);

void ReadOldWord(const OldLayoutWord& word, uint32_t value, OptionRecord& record) {
    switch (word.kind) {
        case OldWord::BitAbove4:
            // Up to version 4 the word is ignored and the bit keeps the value copied from the
            // previous record.
            if (g_ImageHeader.bytecodeVersion <= 4) return;
            [[fallthrough]];
        case OldWord::Bit: SetBit(record, word.bit, value != 0); return;
        case OldWord::Scale: record.scale = static_cast<int32_t>(value); return;
        case OldWord::Field: record.*word.field = value; return;
        case OldWord::Option56: record.option56 = value != 0; return;
        case OldWord::Unread: return;
    }
}

bool ReadOldLayout(const ChunkReader& reader, OptionRecord& record) {
    // The extra 4 bytes cover the constant count, which ReadConstants reads without a check of its
    // own.
    if (!reader.Holds(kOldLayoutConstants + 4)) return false;
    for (size_t i = 0; i < std::size(kOldLayout); ++i) ReadOldWord(kOldLayout[i], reader.U32(4 * i), record);
    record.bits &= ~kOldLayoutCleared;
    return true;
}

bool ReadNewLayout(const ChunkReader& reader, OptionRecord& record) {
    if (!reader.Holds(kNewLayoutConstants + 4)) return false;
    uint32_t readBits = kNewLayoutBits;
    if (g_ImageHeader.bytecodeVersion <= 4) readBits &= ~OPTION_BYTECODE_ABOVE_4;
    // Bits outside the mask come from the previous record, the rest from the chunk: an old 0x80000
    // with a chunk word of 0x1 gives 0x80001.
    record.bits = (record.bits & ~readBits) | (reader.U32(8) & readBits);
    record.scale = reader.I32(16);
    record.windowColour = reader.U32(20);
    record.colourDepthCode = reader.U32(24);
    record.resolutionCode = reader.U32(28);
    record.frequencyCode = reader.U32(32);
    record.stored36 = reader.U32(36);
    record.stored40 = reader.U32(40);
    record.imageOffset = reader.U32(52);
    record.option56 = reader.U32(56) != 0;
    return true;
}

// The {name, value} pairs after the count at `countAt`.
bool ReadConstants(const ChunkReader& reader, size_t countAt, OptionRecord& record) {
    // Held in 64 bits so that 8 * count cannot wrap: 0x20000000 pairs would come to 0 bytes in 32
    // bits and pass the size check.
    const uint64_t count = reader.U32(countAt);
    if (!reader.Holds(countAt + 4 + 8 * count)) return false;
    std::optional<std::vector<std::string>> texts = reader.Texts(countAt + 4, 2 * count);
    if (!texts) return false;
    // The record still carries the constants of the previous load, which would otherwise stay in
    // front of the new ones.
    record.constantNames.clear();
    record.constantValues.clear();
    for (size_t i = 0; i < texts->size(); i += 2) {
        record.constantNames.push_back(std::move((*texts)[i]));
        record.constantValues.push_back(std::move((*texts)[i + 1]));
    }
    return true;
}

// Names must match exactly. A repeated name takes its last value, and an absent one leaves that
// version number as it was.
void ReadGameVersion(const OptionRecord& record) {
    for (size_t i = 0; i < record.constantNames.size(); ++i) {
        if (record.constantNames[i] == "VersionMajor") g_Options.gameVersionMajor = Ini_AtoI(record.constantValues[i]);
        if (record.constantNames[i] == "VersionMinor") g_Options.gameVersionMinor = Ini_AtoI(record.constantValues[i]);
    }
}

}  // namespace

void Option_SetDefaults() {
    const OptionRecord& last = g_Options.optionRecord;
    OptionRecord defaults;
    defaults.bits = (defaults.bits & ~kStickyBits) | (last.bits & kStickyBits);
    defaults.imageOffset = last.imageOffset;
    // `last` refers to the record replaced here, so whatever is kept from it has to be copied
    // before this line.
    g_Options.optionRecord = std::move(defaults);
    g_Options.errorDialogs = true;
}

bool Option_Load(std::span<const uint8_t> image, std::span<const uint8_t> body) {
    const ChunkReader reader(image, body);
    if (!reader.Holds(4)) return ReportDamaged("OPTN");
    const bool newLayout = reader.I32(0) < 0;
    if (newLayout && !reader.Holds(8)) return ReportDamaged("OPTN");
    // Another layout version is refused without a console line, before anything is changed.
    if (newLayout && reader.I32(4) != kNewLayoutVersion) return false;

    // Working on a copy lets bits that the layout does not set carry over, and lets a failed read
    // be dropped.
    OptionRecord record = g_Options.optionRecord;
    const bool read = newLayout ? ReadNewLayout(reader, record) && ReadConstants(reader, kNewLayoutConstants, record)
                                : ReadOldLayout(reader, record) && ReadConstants(reader, kOldLayoutConstants, record);
    if (!read) return ReportDamaged("OPTN");
    // Done after the read so that the command line wins over the chunk's full screen bit.
    if (g_Options.inAWindow) SetBit(record, OPTION_FULLSCREEN, false);
    ReadGameVersion(record);
    g_Options.optionRecord = std::move(record);
    return true;
}

bool Language_Load(std::span<const uint8_t> image, std::span<const uint8_t> body) {
    LanguageTable& table = g_Options.language;
    // Emptied first, so each early return below leaves an empty table rather than the previous
    // languages.
    table = LanguageTable{};
    const ChunkReader reader(image, body);
    if (!reader.Holds(12)) return ReportDamaged("LANG");
    const int32_t languageCount = reader.I32(4);
    const int32_t entryCount = reader.I32(8);
    if (languageCount <= 0 || entryCount <= 0) return true;

    // Each language record is its name, its region and then one text per entry. With 3 entries
    // that is 5 words, and the records start at byte 24, after the entry names; a second language
    // is at byte 44, and two need a body of 64 bytes.
    const uint64_t perLanguage = 2 + uint64_t(entryCount);
    const size_t firstLanguage = 12 + 4 * size_t(entryCount);
    // This also covers the entry names read next, since they end where the first language begins.
    if (!reader.HoldsRecords(firstLanguage, uint64_t(languageCount), perLanguage)) return ReportDamaged("LANG");
    std::optional<std::vector<std::string>> names = reader.Texts(12, size_t(entryCount));
    if (!names) return ReportDamaged("LANG");
    LanguageTable loaded;
    loaded.entryNames = std::move(*names);
    for (int32_t i = 0; i < languageCount; ++i) {
        const size_t at = firstLanguage + 4 * size_t(i) * size_t(perLanguage);
        std::optional<std::vector<std::string>> record = reader.Texts(at, size_t(perLanguage));
        if (!record) return ReportDamaged("LANG");
        LanguageEntry& language = loaded.languages.emplace_back();
        language.name = std::move((*record)[0]);
        language.region = std::move((*record)[1]);
        // Skipping name and region lines the texts up with entryNames, so one index serves both.
        language.texts.assign(std::make_move_iterator(record->begin() + 2), std::make_move_iterator(record->end()));
    }
    loaded.current = 0;
    table = std::move(loaded);
    return true;
}

bool Option_CollisionTree() { return (g_Options.optionRecord.bits & OPTION_COLLISION_TREE) != 0; }
