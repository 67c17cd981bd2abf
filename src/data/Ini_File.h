// INI text: the parser, the lookups, the edits and the writer shared by the ini_* builtins and the
// runner's "options.ini".
//
// The text form:
// - A blank is space, tab, LF or CR; '#' and ';' start a comment that runs to the end of its line.
// - Everything before the first '[' is ignored. A section header is the text between '[' and the
//   next ']', untrimmed (it may span lines); a '[' without a ']' ends the text.
// - An entry is the text up to the next '=' (line ends do not stop it; trailing blanks, '#' and
//   ';' are cut), then a value that must start on the same line: quoted with '"' or '\'' (up to
//   the same quote, CR, LF or the end; the rest of the line is skipped) or bare (up to '#', ';',
//   CR, LF or the end). Trailing spaces and tabs of a value are cut; nothing is unescaped.
// - Sections and entries are kept newest first, and the writer lists them in that order, so each
//   save reverses the order of the file it was read from.
// - When a section header or a key occurs again, the later one wins and the earlier one is
//   dropped, so what is saved is exactly what lookups see.
#pragma once
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>

struct IniEntry {
    std::string key;
    std::string value;
};

struct IniSection {
    std::string name;
    std::list<IniEntry> entries;  // newest first
};

class IniFile {
public:
    // Forgets the name, every section and the dirty mark.
    void Clear();

    // Keeps `name` and parses that file: the save-area copy when there is one, else the game's
    // own. With `log` the text is printed as "<name> file contents: <text>". False when neither
    // file can be read; the INI is then empty and will be written under `name` once dirty.
    bool Load(std::string_view name, bool log);

    // Parses a copy of `text`; the result has no name and is never written to disk.
    void LoadFromString(std::string_view text);

    const IniSection* FindSection(std::string_view section) const;
    const IniEntry* FindKey(std::string_view section, std::string_view key) const;

    // The value, or `fallback` when the section or key is missing. The view lives until the next
    // change of this INI (or as long as `fallback` does).
    std::string_view ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const;
    // The value read as the C library's atoi reads it (see Ini_AtoI), or `fallback`.
    int32_t ReadInt(std::string_view section, std::string_view key, int32_t fallback) const;

    // Stores `value` under section and key, making them when missing. A write to the section
    // "SYSTEM_COMMAND" stores nothing; "INI_FILE_FLUSH" = "NOW" there saves at once. False for a
    // section, key or value that this text form could not read back (see the .cpp).
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);

    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    // The INI as text ("[name]" CR LF, then key="value" CR LF for each entry). A dirty INI with a
    // name is also written into the save area; it stays dirty when that write fails.
    std::string Save();

    const std::optional<std::string>& Name() const { return m_name; }
    const std::list<IniSection>& Sections() const { return m_sections; }
    bool IsDirty() const { return m_dirty; }

private:
    class Parser;

    void Parse(std::string_view text);

    std::optional<std::string> m_name;
    std::list<IniSection> m_sections;  // newest first
    bool m_dirty = false;
};

// The C library's atoi over a text that need not be NUL-terminated: leading white space, an
// optional sign, decimal digits; 0 when no digit follows. Values past the int32 range give
// INT32_MAX or INT32_MIN, as the runner's original platform gave them, instead of being undefined.
int32_t Ini_AtoI(std::string_view text);
