#include "assets/Asset_UrlFetch.h"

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
