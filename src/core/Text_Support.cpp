/*
 * Cuts, rewrites and splits small texts in single forward passes. The line routines agree on what
 * ends a line, so Text_CountLines can supply the count that Text_SplitLines needs.
 * Text_HashToNewline and Text_SplitLines work inside the caller's buffer, whereas the CSV routines
 * build new strings.
 */
#include "core/Text_Support.h"

namespace {
bool IsUtf8Continuation(char ch) { return (uint8_t(ch) & 0xC0) == 0x80; }
}  // namespace

void Text_CutUtf8(std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return;
    // The byte at the cut is the first one dropped; while it is a continuation byte, its character
    // would be split. For bytes 61 C3 A9 and a limit of 2, the cut moves from A9 back to C3,
    // leaving 61.
    size_t cut = maxBytes;
    while (cut > 0 && IsUtf8Continuation(text[cut])) --cut;
    text.resize(cut);
}

int32_t Text_HashToNewline(char* text) {
    if (!text) return 0;
    char* out = text;
    int32_t count = 0;
    for (const char* in = text; *in; ++in) {
        char ch = *in;
        if (ch == '#') {
            // An escaped '#' takes the backslash's place; it was counted already.
            if (out > text && out[-1] == '\\') {
                out[-1] = '#';
                continue;
            }
            ch = '\r';
        }
        *out++ = ch;
        count += !IsUtf8Continuation(ch);
    }
    *out = '\0';
    return count;
}

int32_t Text_CountLines(const char* text) {
    if (!text) return 0;
    int32_t lines = 0;
    bool open = false;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            ++lines;
            open = false;
            // Skips the LF so that the pair counts once; LF followed by CR still counts as two
            // breaks.
            if (p[0] == '\r' && p[1] == '\n') ++p;
        } else {
            open = true;
        }
    }
    return lines + open;
}

std::vector<char*> Text_SplitLines(char* text, int32_t count) {
    std::vector<char*> lines;
    if (!text || !*text || count <= 0) return lines;
    // Empty lines, and lines asked for past the text, read as empty text rather than null, so a
    // caller that walks the lines never meets a missing entry.
    static char noText[1] = "";
    lines.assign(size_t(count), noText);
    char* p = text;
    for (int32_t n = 0; n < count && *p; ++n) {
        char* start = p;
        while (*p && *p != '\r' && *p != '\n') ++p;
        // The entries point into the caller's buffer, which must outlive the returned vector.
        lines[size_t(n)] = start;
        // Must be read before the CR is overwritten with zero, or the LF would be taken for an
        // extra empty line.
        bool crlf = p[0] == '\r' && p[1] == '\n';
        if (*p) *p++ = '\0';
        if (crlf) *p++ = '\0';
    }
    return lines;
}

std::vector<std::string> Csv_ReadFields(const char* line) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    bool fieldStart = true;
    for (const char* p = line ? line : ""; *p; ++p) {
        char ch = *p;
        if (quoted) {
            if (ch != '"') {
                field += ch;
            } else if (p[1] == ',' || p[1] == '\0') {
                quoted = false;
            } else if (p[1] == '"') {
                // For the field "a,""b""" the doubled quotes each leave one, and the last quote,
                // standing before a comma or the end, closes it: a,"b".
                field += '"';
                ++p;
            }
            // Any other '"' inside a quoted field is an escape with nothing after it: dropped.
            continue;
        }
        if (ch == ',') {
            fields.push_back(std::move(field));
            // A moved-from string has no guaranteed content, so it is emptied before reuse.
            field.clear();
            fieldStart = true;
            continue;
        }
        if (ch == '"' && fieldStart) {
            quoted = true;
        } else {
            field += ch;
        }
        fieldStart = false;
    }
    // The last field has no comma after it, so "a," yields two fields, the second empty.
    fields.push_back(std::move(field));
    return fields;
}

int32_t Csv_CountColumns(const char* line) { return int32_t(Csv_ReadFields(line).size()); }

std::string Common_WideToNarrow(std::u16string_view text) {
    std::string narrow(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) narrow[i] = char(text[i] & 0xFF);
    return narrow;
}
