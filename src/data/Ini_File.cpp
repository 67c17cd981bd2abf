/*
 * Holds an INI text as a list of sections, each with a list of entries, and turns it back into
 * text. Load or LoadFromString clears the object and runs one Parser pass over the text; lookups
 * and edits then work on the lists, and Save writes them out. A dirty flag and an optional file
 * name decide whether Save also touches the disk. The CanHold checks mirror the parser's rules, so
 * a change to the parsing has to be matched there.
 */
#include "data/Ini_File.h"

#include <algorithm>
#include <unordered_map>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "data/LoadSave_Files.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kSystemSection = "SYSTEM_COMMAND";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsCommentStart(char c) { return c == '#' || c == ';'; }
bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// Returns a shorter view of the same characters, so the result lives only as long as the text
// passed in. A text made up entirely of cut characters ends up empty.
std::string_view TrimTrailing(std::string_view text, bool (*cut)(char)) {
    while (!text.empty() && cut(text.back())) text.remove_suffix(1);
    return text;
}

// File names go to the file layer as C texts; a name with a NUL inside would name another file.
std::optional<std::string> FileName(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    return std::string(name);
}

// The save-area copy when there is one, else the game's own.
std::optional<std::string> ReadNamedFile(std::string_view name) {
    std::optional<std::string> file = FileName(name);
    if (!file) return std::nullopt;
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadSaveFile(file->c_str(), &size);
    if (!bytes) bytes = LoadSave_ReadBundleFile(file->c_str(), &size);
    if (!bytes) return std::nullopt;
    // Copied with its explicit size, so zero bytes inside the file are kept; the loaded buffer is
    // then given back to the memory manager that owns it.
    std::string text(reinterpret_cast<const char*>(bytes), size_t(size));
    MemoryManager_Free(bytes);
    return text;
}

bool WriteNamedFile(std::string_view name, const std::string& text) {
    std::optional<std::string> file = FileName(name);
    if (!file) {
        // Only the part before the NUL is logged, since the name is printed as a C text.
        dbg_printf("Error! not allowing save with filename '%s'\n", std::string(name.substr(0, name.find('\0'))).c_str());
        return false;
    }
    // The file layer takes a 32-bit signed size, so a larger text is refused before the cast could
    // change its length.
    return text.size() <= size_t(INT32_MAX) && LoadSave_WriteFile(file->c_str(), text.data(), int32_t(text.size()));
}

bool IsKeyTail(char c) { return IsBlank(c) || IsCommentStart(c); }

// What the writer may store: texts that the parser reads back as they are. Anything else would
// come back changed or, worse, swallow the entries written after it, so it is refused.
bool CanHoldSection(std::string_view name) { return name.find(']') == std::string_view::npos; }

bool CanHoldKey(std::string_view key) {
    if (key.find('=') != std::string_view::npos) return false;
    // An empty key is allowed: "=5" parses back as an empty key with the value 5. The return also
    // guards front() and back(), which need at least one character.
    if (key.empty()) return true;
    const char first = key.front();
    // A leading '[' would read as a section header, and blanks or comment signs at either end
    // would be skipped or trimmed: "a;=1" comes back as the key "a".
    return !IsKeyTail(first) && first != '[' && !IsKeyTail(key.back());
}

// The quote a value is written in: '"', else '\'' for a value holding a '"', else none (0) for a
// value holding both, which must then read back bare.
char ValueQuote(std::string_view value) {
    if (value.find('"') == std::string_view::npos) return '"';
    if (value.find('\'') == std::string_view::npos) return '\'';
    return 0;
}

// Checks the rules of ReadValue for unquoted text: leading blanks are skipped, a leading quote
// starts a quoted value, '#' or ';' cuts the value, and trailing spaces are trimmed. So it's "x"
// passes, while it's "x"; does not.
bool ReadsBackBare(std::string_view value) {
    return !value.empty() && !IsBlank(value.front()) && value.front() != '"' && value.front() != '\'' &&
           value.find_first_of("#;") == std::string_view::npos && !IsSpaceOrTab(value.back());
}

bool CanHoldValue(std::string_view value) {
    // A line break ends a value in the parser even inside quotes, so no choice of quote could
    // preserve it.
    if (value.find_first_of("\r\n") != std::string_view::npos) return false;
    return ValueQuote(value) != 0 || ReadsBackBare(value);
}

// Lookups walk from the head, comparing bytes exactly.
template <typename Sections>
auto FindNamed(Sections& sections, std::string_view name) {
    // A template so that const lookups and the editing methods share it, each getting the matching
    // kind of iterator.
    return std::find_if(sections.begin(), sections.end(), [&](const IniSection& s) { return s.name == name; });
}

template <typename Entries>
auto FindKeyed(Entries& entries, std::string_view key) {
    return std::find_if(entries.begin(), entries.end(), [&](const IniEntry& e) { return e.key == key; });
}

}  // namespace

// One pass over a text. Sections and entries go to the head of their lists; a repeated section
// header or key replaces the earlier one, which lookups could never reach again anyway.
class IniFile::Parser {
public:
    Parser(std::string_view text, std::list<IniSection>& sections) : m_text(text), m_sections(sections) {}

    void Run() {
        // Steps over a UTF-8 byte order mark, which would otherwise count as text before the first
        // section.
        if (m_text.size() > 2 && m_text.starts_with(kByteOrderMark)) m_position = kByteOrderMark.size();
        // Skips leading comments before the search for '[', so a bracket inside such a comment is
        // not taken for a header. Other text ahead of the first header is ignored.
        SkipBlanks();
        m_position = m_text.find('[', m_position);
        if (m_position == std::string_view::npos) return;
        while (ReadSectionHeader()) {
            ReadEntries();
            // If the text is not used up, ReadEntries stopped at a '[', which is where
            // ReadSectionHeader expects the cursor.
            if (AtEnd()) return;
        }
    }

private:
    // Dropped means that a key was consumed without a value and reading goes on; None means that
    // the section is over.
    enum class EntryRead { Entry, Dropped, None };

    bool AtEnd() const { return m_position >= m_text.size(); }
    char Current() const { return m_text[m_position]; }

    void SkipBlanks() {
        while (!AtEnd()) {
            const char c = Current();
            if (IsCommentStart(c)) {
                const size_t lineEnd = m_text.find('\n', m_position);
                m_position = lineEnd == std::string_view::npos ? m_text.size() : lineEnd + 1;
                // A comment counts as a line of its own even at the end of the text. ReadEntry
                // relies on this to notice a commented-out value.
                ++m_line;
            } else if (IsBlank(c)) {
                if (c == '\n') ++m_line;
                ++m_position;
            } else {
                return;
            }
        }
    }

    // The cursor stands on '['. False when no ']' closes it, which ends the text.
    bool ReadSectionHeader() {
        const size_t close = m_text.find(']', m_position + 1);
        if (close == std::string_view::npos) return false;
        std::string name(m_text.substr(m_position + 1, close - m_position - 1));
        m_position = close + 1;
        if (auto earlier = m_sectionIndex.find(name); earlier != m_sectionIndex.end()) {
            // The earlier section goes with all its entries; nothing is merged. After "[a] x=1"
            // and a second "[a]" with y=2, only y remains.
            m_sections.erase(earlier->second);
            m_sectionIndex.erase(earlier);
        }
        m_sections.push_front(IniSection{name, {}});
        m_sectionIndex.emplace(std::move(name), m_sections.begin());
        // The index holds iterators into the previous section's entry list, and the same key in
        // another section is not a duplicate.
        m_entryIndex.clear();
        return true;
    }

    // Until the end or the next section header.
    void ReadEntries() {
        IniSection& section = m_sections.front();
        while (!AtEnd()) {
            IniEntry entry;
            const EntryRead read = ReadEntry(entry);
            if (read == EntryRead::None) return;
            if (read == EntryRead::Dropped) continue;
            if (auto earlier = m_entryIndex.find(entry.key); earlier != m_entryIndex.end()) {
                section.entries.erase(earlier->second);
                m_entryIndex.erase(earlier);
            }
            section.entries.push_front(std::move(entry));
            // Indexed after the move, using the key now stored in the list, because the local
            // entry has been moved from. List iterators stay valid while other entries are added
            // or removed.
            m_entryIndex.emplace(section.entries.front().key, section.entries.begin());
        }
    }

    EntryRead ReadEntry(IniEntry& entry) {
        SkipBlanks();
        if (AtEnd() || Current() == '[') return EntryRead::None;
        // The search is not limited to the current line, so a line without '=' becomes part of the
        // next key. With no '=' left, the rest of the text is given up.
        const size_t equals = m_text.find('=', m_position);
        if (equals == std::string_view::npos) {
            m_position = m_text.size();
            return EntryRead::None;
        }
        entry.key = TrimTrailing(m_text.substr(m_position, equals - m_position), IsKeyTail);
        m_position = equals + 1;
        // A value has to start on the key's line; an empty or commented rest drops the key.
        const int32_t keyLine = m_line;
        SkipBlanks();
        // For "a=" followed by a line "b=2", the skip has already reached b, so a is dropped and b
        // is read next as a normal entry. An "a=" at the very end of the text keeps its line
        // number and gets an empty value.
        if (m_line != keyLine) return EntryRead::Dropped;
        entry.value = TrimTrailing(ReadValue(), IsSpaceOrTab);
        return EntryRead::Entry;
    }

    std::string_view ReadValue() {
        const size_t start = m_position;
        if (AtEnd() || (Current() != '"' && Current() != '\'')) {
            // A bare value stops at a comment sign or line break: "a=1 ;x" gives "1 ", and
            // ReadEntry trims the space.
            const size_t end = m_text.find_first_of("#;\r\n", start);
            m_position = end == std::string_view::npos ? m_text.size() : end;
            return m_text.substr(start, m_position - start);
        }
        const char quote = Current();
        // Used as a C text, so the final zero only ends the set and is not itself a stop
        // character.
        const char stops[] = {quote, '\r', '\n', '\0'};
        const size_t end = std::min(m_text.find_first_of(stops, start + 1), m_text.size());
        m_position = end;
        // After a closing quote the rest of the line is ignored. Without one the value ends at the
        // line break, or at the end of the text, and the cursor stays there.
        if (!AtEnd() && Current() == quote) m_position = std::min(m_text.find('\n', end), m_text.size());
        return m_text.substr(start + 1, end - start - 1);
    }

    std::string_view m_text;
    std::list<IniSection>& m_sections;
    size_t m_position = 0;
    int32_t m_line = 0;
    std::unordered_map<std::string, std::list<IniSection>::iterator> m_sectionIndex;
    std::unordered_map<std::string, std::list<IniEntry>::iterator> m_entryIndex;
};

// Unsaved changes are discarded without being written, so a caller who wants to keep them must
// call Save first.
void IniFile::Clear() {
    m_name.reset();
    m_sections.clear();
    m_dirty = false;
}

void IniFile::Parse(std::string_view text) { Parser(text, m_sections).Run(); }

bool IniFile::Load(std::string_view name, bool log) {
    Clear();
    // The name is kept even if the file cannot be read, so entries written afterwards can be saved
    // under it as a new file.
    m_name.emplace(name);
    std::optional<std::string> text = ReadNamedFile(name);
    if (!text) return false;
    if (log) dbg_printf("%s file contents: %s\n", m_name->c_str(), text->c_str());
    Parse(*text);
    return true;
}

// Leaves the name unset after Clear, so Save returns the text but never writes a file.
void IniFile::LoadFromString(std::string_view text) {
    Clear();
    Parse(text);
}

const IniSection* IniFile::FindSection(std::string_view section) const {
    auto found = FindNamed(m_sections, section);
    // Points into the list: the pointer holds until that section is deleted or the INI is cleared
    // or loaded again.
    return found == m_sections.end() ? nullptr : &*found;
}

const IniEntry* IniFile::FindKey(std::string_view section, std::string_view key) const {
    const IniSection* found = FindSection(section);
    if (!found) return nullptr;
    auto entry = FindKeyed(found->entries, key);
    return entry == found->entries.end() ? nullptr : &*entry;
}

std::string_view IniFile::ReadString(std::string_view section, std::string_view key,
                                     std::string_view fallback) const {
    const IniEntry* entry = FindKey(section, key);
    // The view refers to the stored value or to the caller's fallback, so it must not outlive
    // either of them or a later change of the entry.
    return entry ? std::string_view(entry->value) : fallback;
}

int32_t IniFile::ReadInt(std::string_view section, std::string_view key, int32_t fallback) const {
    const IniEntry* entry = FindKey(section, key);
    return entry ? Ini_AtoI(entry->value) : fallback;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Set before anything else so that the flush command below finds the INI dirty and Save really
    // writes. It also stays set when the texts are refused.
    m_dirty = true;
    if (section == kSystemSection) {
        // This section is a command channel and is never stored: the key INI_FILE_FLUSH with the
        // value NOW saves at once, and other keys are accepted without effect.
        if (key == "INI_FILE_FLUSH" && value == "NOW") Save();
        return true;
    }
    if (!CanHoldSection(section) || !CanHoldKey(key) || !CanHoldValue(value)) return false;
    auto target = FindNamed(m_sections, section);
    if (target == m_sections.end()) {
        // New sections and entries go to the head, as in the parser, so they come first in the
        // saved text.
        m_sections.push_front(IniSection{std::string(section), {}});
        target = m_sections.begin();
    }
    auto entry = FindKeyed(target->entries, key);
    if (entry == target->entries.end()) {
        target->entries.push_front(IniEntry{std::string(key), std::string(value)});
    } else {
        entry->value = value;
    }
    return true;
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
    auto found = FindNamed(m_sections, section);
    if (found == m_sections.end()) return false;
    auto entry = FindKeyed(found->entries, key);
    if (entry == found->entries.end()) return false;
    found->entries.erase(entry);
    // Marked only after a real removal; deleting an unknown key or section gives no reason to
    // write the file.
    m_dirty = true;
    return true;
}

bool IniFile::DeleteSection(std::string_view section) {
    auto found = FindNamed(m_sections, section);
    if (found == m_sections.end()) return false;
    m_sections.erase(found);
    m_dirty = true;
    return true;
}

std::string IniFile::Save() {
    std::string text;
    // Writes from the head of the lists, which the parser fills in reverse: a text with [a] then
    // [b] is saved as [b] then [a].
    for (const IniSection& section : m_sections) {
        text.append("[").append(section.name).append("]\r\n");
        for (const IniEntry& entry : section.entries) {
            const char quote = ValueQuote(entry.value);
            text.append(entry.key).append("=");
            if (quote) text.push_back(quote);
            text.append(entry.value);
            if (quote) text.push_back(quote);
            text.append("\r\n");
        }
    }
    // The flag is cleared only after a successful write, so a failed save is tried again next
    // time. The text is returned whether or not a file was written.
    if (m_dirty && m_name && WriteNamedFile(*m_name, text)) m_dirty = false;
    return text;
}

int32_t Ini_AtoI(std::string_view text) {
    // One more than INT32_MAX, that is 2147483648, the magnitude of INT32_MIN; it needs 64 bits.
    constexpr int64_t kLimit = int64_t(INT32_MAX) + 1;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Capping after each digit keeps the product far from 64-bit overflow however long the
        // number is. Reading stops at the first non-digit, so "12abc" gives 12 and "abc" gives 0.
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), kLimit);
    }
    // Out-of-range numbers stick to the limits: "99999999999" gives 2147483647 and "-99999999999"
    // gives -2147483648. The positive side is lowered by one because the cap itself does not fit.
    return negative ? int32_t(-magnitude) : int32_t(std::min(magnitude, kLimit - 1));
}
