/*
 * Starts HTTP transfers for scripts and turns each finished one into a ds map for the asynchronous
 * event. The builtins check their arguments and return -1 without starting a transfer when the
 * URL, file name or headers are unusable; otherwise they return what the engine gives them. Each
 * start hands the engine a completion function and its user data, and the completion later builds
 * the map through BuildMap. What the user data holds depends on the completion: null for text, a
 * buffer index for a buffer and an owned FileTarget for a file.
 */
#include "net/Function_Http.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Async_EventKind.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Table.h"
#include "data/DS_Map.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"
#include "net/Http_Engine.h"

namespace {

// A file fetch's target: the script's name, written through the save mapping when the bytes
// arrive, and the path it maps to, which the event reports.
struct FileTarget {
    std::string name;
    std::string path;
};

// Handed to the engine together with the target in F_HttpGetFile, so HTTP_FileResult only borrows
// the target and must not delete it.
void FreeFileTarget(void* userData) { delete static_cast<FileTarget*>(userData); }

// A transfer that failed is a failure, whatever arrived before it did.
double ReceivedStatus(const UrlFetchResult& result) { return result.size > 0 && !result.failed ? 0 : -1; }

// Keeps one key order for the three result kinds: the extra pairs go between "response_headers"
// and "status", so "status" stays last. A pair that carries a text has 0 as its number, and a pair
// that carries a number has null as its text.
int32_t BuildMap(const UrlFetchResult& result, const DS_MapPair& answer, std::initializer_list<DS_MapPair> extra,
                 double status) {
    std::vector<DS_MapPair> pairs{{"id", double(result.id), nullptr},
                                  {"url", 0, result.url},
                                  answer,
                                  {"http_status", double(result.httpStatus), nullptr},
                                  {"response_headers", double(result.headersMap), nullptr}};
    pairs.insert(pairs.end(), extra);
    pairs.push_back({"status", status, nullptr});
    return DS_CreateMapFromPairs(pairs.data(), int32_t(pairs.size()));
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// A header's name is one token: a colon, a space or a control byte in it would let a script
// shape what the server reads as another header.
bool IsHeaderName(std::string_view name) {
    constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={} \t";
    if (name.empty()) return false;
    // Control bytes, spaces and bytes from 127 up are refused, so only printable ASCII gets
    // through: "X-Id" passes, while "X Id" and "X:Id" do not.
    for (const unsigned char c : name)
        if (c <= 32 || c >= 127 || kSeparators.find(char(c)) != std::string_view::npos) return false;
    return true;
}

// The body a script's buffer gives: from its start, `declared` bytes when the headers named a
// length, else up to its first zero byte; never past the buffer's end.
std::vector<uint8_t> BufferBody(const IBuffer& buffer, int64_t declared) {
    const uint8_t* data = buffer.GetData();
    const int64_t size = data ? buffer.m_size : 0;
    int64_t length = declared;
    // A negative length means none was declared. The four bytes 'a', 'b', 0, 'c' then give a body
    // of 2; with a declared length of 10 the clamp below brings it down to 4.
    if (length < 0) {
        const void* zero = size > 0 ? std::memchr(data, 0, size_t(size)) : nullptr;
        length = zero ? static_cast<const uint8_t*>(zero) - data : size;
    }
    if (length > size) length = size;
    return length > 0 ? std::vector<uint8_t>(data, data + length) : std::vector<uint8_t>();
}

void ReturnId(ScriptValue& result, int32_t id) { Result_SetReal(result, id); }

void F_HttpGet(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* url = args[0].GetText();
    ReturnId(result, HTTP_IsUrl(url) ? HTTP_Get(url, &HTTP_TextResult, nullptr, nullptr) : -1);
}

void F_HttpPostString(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* url = args[0].GetText();
    const char* body = Arg_GetString(args, 1);
    if (!HTTP_IsUrl(url)) return ReturnId(result, -1);
    // A body argument that reads as null is posted as an empty text, not refused.
    ReturnId(result, HTTP_Post(url, body ? body : "", &HTTP_TextResult, nullptr, nullptr));
}

void F_HttpGetFile(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* url = args[0].GetText();
    const char* name = Arg_GetString(args, 1);
    if (!HTTP_IsUrl(url) || !name) return ReturnId(result, -1);
    // The name goes through the save mapping, which refuses ".." and places outside the save area.
    std::string path = LoadSave_MakeSavePath(name);
    if (path.empty()) return ReturnId(result, -1);
    // Allocated only after the URL, the name and the mapped path have passed, so the early returns
    // have nothing to free.
    auto* target = new FileTarget{name, std::move(path)};
    ReturnId(result, HTTP_Get(url, &HTTP_FileResult, &FreeFileTarget, target));
}

void F_HttpRequest(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    int64_t declared = -1;
    // The headers are read first because they may set `declared`, which BufferBody needs further
    // down; it stays -1 when the map holds no Content-Length entry.
    std::optional<std::vector<std::string>> headers = HTTP_BuildHeaders(Arg_GetInt32Any(args, 2), &declared);
    const char* url = args[0].GetText();
    const char* method = args[1].GetText();
    if (!HTTP_IsUrl(url) || !method) return ReturnId(result, -1);
    if (!headers) {
        dbg_printf("http_request: header refused: a key is not a header name or a value holds a line break\n");
        return ReturnId(result, -1);
    }
    // No body and an empty body are kept apart: an empty string sets a body of zero bytes, while
    // an argument of another kind or an index that names no buffer leaves this unset.
    std::optional<std::vector<uint8_t>> body;
    UrlFetchCompletion completion = &HTTP_TextResult;
    void* userData = nullptr;
    const ScriptValue& bodyArg = args[3];
    if (bodyArg.Kind() == VALUE_STRING) {
        const char* text = bodyArg.GetText();
        body.emplace(text, text + (text ? std::strlen(text) : 0));
    } else if (bodyArg.Kind() == VALUE_REAL || bodyArg.Kind() == VALUE_INT32 || bodyArg.Kind() == VALUE_INT64) {
        const int32_t index = Arg_GetInt32Any(args, 3);
        if (const IBuffer* buffer = Buffer_Get(index)) {
            // The cursor decides the buffer's role. Away from 0, its content is the request body,
            // taken from the start of the buffer and not from the cursor; at 0, the buffer
            // receives the response and the request goes out without a body.
            if (buffer->m_cursor != 0) {
                body = BufferBody(*buffer, declared);
            } else {
                completion = &HTTP_BufferResult;
                // The index itself travels in the pointer, so there is nothing to release and the
                // free function passed below is null. HTTP_BufferResult looks the buffer up again
                // when the response arrives.
                userData = reinterpret_cast<void*>(intptr_t(index));
            }
        }
    }
    ReturnId(result, HTTP_Request(url, method, std::move(*headers), std::move(body), completion, nullptr, userData));
}

// Each count covers the highest argument its handler reads. The handlers ignore the argument count
// they receive, so the two must change together.
constexpr BuiltinRegistration kHttp[] = {
    {"http_post_string", F_HttpPostString, 2},
    {"http_get", F_HttpGet, 1},
    {"http_get_file", F_HttpGetFile, 2},
    {"http_request", F_HttpRequest, 4},
};

}  // namespace

void HTTP_RegisterFunctions() { Code_Function_AddAll(kHttp); }

// No value and an empty list mean different things: http_request refuses the first and goes ahead
// with the second. *contentLength is written only when the entry is found, so the caller must set
// its default beforehand.
std::optional<std::vector<std::string>> HTTP_BuildHeaders(int32_t mapIndex, int64_t* contentLength) {
    std::vector<std::string> lines;
    const CDS_Map* map = DS_GetMap(mapIndex);
    if (!map) return lines;
    for (const DS_MapNode* node = map->First(); node; node = map->Next(node)) {
        const char* key = node->value.key.GetText();
        const char* value = node->value.value.GetText();
        // Both sides must be string values: an entry whose value is the number 5 is skipped, not
        // sent as "5".
        if (!key || !value || node->value.key.Kind() != VALUE_STRING || node->value.value.Kind() != VALUE_STRING)
            continue;
        if (!IsHeaderName(key) || HasLineBreak(value)) return std::nullopt;
        if (std::strcmp(key, "Content-Length") == 0) {
            *contentLength = std::strtoll(value, nullptr, 10);
            continue;
        }
        lines.push_back(std::string(key) + ": " + value);
    }
    return lines;
}

int32_t HTTP_TextResult(const UrlFetchResult& result, void*, int32_t* mapIndex) {
    // The text ends at the body's first zero byte.
    const char* bytes = reinterpret_cast<const char*>(result.data);
    // strnlen keeps the scan inside result.size, so the data needs no terminator of its own; the
    // five bytes 'a', 'b', 0, 'c', 'd' give "ab". The string must outlive the BuildMap call, which
    // gets a pointer into it.
    const std::string text(bytes ? bytes : "", bytes ? strnlen(bytes, size_t(result.size)) : 0);
    *mapIndex = BuildMap(result, {"result", 0, text.c_str()}, {}, ReceivedStatus(result));
    return ASYNC_HTTP;
}

int32_t HTTP_BufferResult(const UrlFetchResult& result, void* userData, int32_t* mapIndex) {
    // When the index no longer names a buffer, nothing is stored and "result" stays -1.
    IBuffer* buffer = Buffer_Get(int32_t(reinterpret_cast<intptr_t>(userData)));
    int32_t end = -1;
    if (buffer) {
        // The bytes go in at the cursor, which then moves to the position returned. An empty
        // response reports the cursor unchanged, and a negative return leaves it where it was.
        end = result.size > 0 ? buffer->LoadFromMemory(result.data, result.size, 0, result.size, buffer->m_cursor)
                              : buffer->m_cursor;
        if (end >= 0) buffer->m_cursor = end;
    }
    const double received = result.size;
    *mapIndex = BuildMap(result, {"result", double(end), nullptr},
                         {{"contentLength", received, nullptr}, {"sizeDownloaded", received, nullptr}},
                         ReceivedStatus(result));
    return ASYNC_HTTP;
}

// Takes its status from the write and not from ReceivedStatus, so an empty response that is
// written successfully still gives 0. "result" holds the mapped path even when nothing was
// written.
int32_t HTTP_FileResult(const UrlFetchResult& result, void* userData, int32_t* mapIndex) {
    const FileTarget& target = *static_cast<const FileTarget*>(userData);
    // Only a whole response replaces the file: a failed one leaves what was there.
    const bool written = !result.failed && LoadSave_WriteFile(target.name.c_str(), result.data, result.size);
    *mapIndex = BuildMap(result, {"result", 0, target.path.c_str()}, {}, written ? 0 : -1);
    return ASYNC_HTTP;
}
