/*
 * Routes URL fetches through one installed function pointer, shared by the whole process, and
 * supplies the address test and result map that the callers need. The pointer has to be set before
 * the first fetch.
 */
#include "assets/Asset_UrlFetch.h"

#include <cstring>

#include "data/DS_Map.h"

namespace {
// A plain pointer: the engine installs it from a static initialiser of its own.
UrlFetcher g_fetcher = nullptr;
}  // namespace

void Asset_SetUrlFetcher(UrlFetcher fetcher) { g_fetcher = fetcher; }

int32_t Asset_FetchUrl(const char* url, UrlFetchCompletion completion, UrlFetchFree release, void* userData) {
    if (g_fetcher) return g_fetcher(url, completion, release, userData);
    if (release) release(userData);
    return -1;
}

bool Asset_IsUrl(const char* name) {
    return name && (std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0);
}

int32_t Asset_ImageLoadedMap(const UrlFetchResult& result, int32_t index) {
    // Status depends on the bytes received alone: an empty body gives -1 even with http_status
    // 200.
    return DS_CreateMapFromPairs({{"filename", 0, result.url},
                                  {"id", double(index), nullptr},
                                  {"http_status", double(result.httpStatus), nullptr},
                                  {"status", result.size > 0 ? 0.0 : -1.0, nullptr}});
}
