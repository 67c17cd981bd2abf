// The two ends of HTTP headers that outside data reaches. The first byte picks one:
// - even: the rest is a response's raw header block, turned into the headers map as the request
//   list does when a request completes; every entry is a text key and a text value, neither
//   holding a line break.
// - odd: the rest is a script's header map (entries separated by zero bytes, alternately key and
//   value; a piece starting with '#' is a number), turned into request header lines; when lines
//   come back, none holds CR or LF, each is "key: value" with a token for its key and
//   "Content-Length" is never sent, and when none come back some text key was no token or some
//   text value held a line break.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Fuzz_Support.h"
#include "data/DS_Map.h"
#include "net/Function_Http.h"
#include "runner/Async_Requests.h"

using namespace std::string_literals;

namespace {

bool HasBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool IsToken(std::string_view text) {
    constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
    const auto tokenByte = [&](char c) { return std::isalnum(static_cast<unsigned char>(c)) || kMarks.find(c) != kMarks.npos; };
    return !text.empty() && std::all_of(text.begin(), text.end(), tokenByte);
}

void ParseBlock(const std::string& block) {
    HTTP_REQ_CONTEXT request(nullptr, 0, nullptr, nullptr, nullptr);
    request.m_headersMap = DS_CreateMap();
    Http_ParseResponseHeaders(&request, block.c_str());
    const CDS_Map* map = DS_GetMap(request.m_headersMap);
    for (const DS_MapNode* node = map->First(); node; node = map->Next(node)) {
        const char* key = node->value.key.GetText();
        const char* value = node->value.value.GetText();
        if (node->value.key.Kind() != VALUE_STRING || node->value.value.Kind() != VALUE_STRING) std::abort();
        if ((key && HasBreak(key)) || (value && HasBreak(value))) std::abort();
    }
}

ScriptValue Piece(const std::string& text) {
    if (!text.empty() && text[0] == '#') return ScriptValue::FromReal(std::strtod(text.c_str() + 1, nullptr));
    ScriptValue value = ScriptValue::OfKind(VALUE_UNDEFINED);
    value.InitString(text.c_str());
    return value;
}

void BuildLines(const std::string& entries) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t end; (end = entries.find('\0', start)) != std::string::npos; start = end + 1)
        pieces.push_back(entries.substr(start, end - start));
    pieces.push_back(entries.substr(start));
    const int32_t index = DS_CreateMap();
    bool broken = false;
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        ScriptValue key = Piece(pieces[i]);
        ScriptValue value = Piece(pieces[i + 1]);
        if (DS_GetMap(index)->Add(key, value) && key.Kind() == VALUE_STRING && value.Kind() == VALUE_STRING)
            broken |= !IsToken(pieces[i]) || HasBreak(pieces[i + 1]);
        key.FreePayload();
        value.FreePayload();
    }
    int64_t contentLength = -1;
    const auto lines = HTTP_BuildHeaders(index, &contentLength);
    if (!lines && !broken) std::abort();
    for (const std::string& line : lines.value_or(std::vector<std::string>())) {
        const size_t colon = line.find(": ");
        if (HasBreak(line) || colon == std::string::npos || !IsToken(line.substr(0, colon)) ||
            line.rfind("Content-Length: ", 0) == 0)
            std::abort();
    }
    DS_MapDestroy(index);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::Plant(argc, argv,
                       {{"block", "\x00HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-A: b\r\n\r\n"s},
                        {"map", "\x01X-A\0one\0Content-Length\0" "12\0#3\0number key"s},
                        {"smuggle", "\x01X-A\0one\r\nX-B: two"s}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        ParseBlock(rest);
    } else {
        BuildLines(rest);
    }
    return 0;
}
