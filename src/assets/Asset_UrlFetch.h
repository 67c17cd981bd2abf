// Fetching a URL for the asset layer (sprites and backgrounds added from http or https
// addresses). The HTTP engine sits above the assets, so it installs itself here at start-up; the
// completion runs later on the main thread, from the asynchronous stage, and builds the event's
// map.
#pragma once
#include <cstdint>

// A finished fetch as its completion sees it.
struct UrlFetchResult {
    int32_t id;          // the request's id
    const char* url;
    int32_t httpStatus;  // 200 unless a response said otherwise
    const uint8_t* data;
    int32_t size;        // bytes received
    int32_t headersMap;  // the response headers' ds map
    bool failed;         // the transfer did not complete: what arrived may be cut short
};
// Builds the event's map (its index into *mapIndex) and answers the event subtype.
using UrlFetchCompletion = int32_t (*)(const UrlFetchResult& result, void* userData, int32_t* mapIndex);
// Frees the user data when the request goes; may be null.
using UrlFetchFree = void (*)(void* userData);
// Starts a GET; answers the request's id, or -1 when no request was made (the user data are then
// freed at once).
using UrlFetcher = int32_t (*)(const char* url, UrlFetchCompletion completion, UrlFetchFree release, void* userData);

void Asset_SetUrlFetcher(UrlFetcher fetcher);
// Whether a script's file name is an http:// or https:// address (compared case-sensitively).
bool Asset_IsUrl(const char* name);
// The image-loaded event's map of a finished fetch for resource `index`: "filename" (the URL),
// "id", "http_status", and "status" (0 when data arrived, else -1); its index.
int32_t Asset_ImageLoadedMap(const UrlFetchResult& result, int32_t index);
// Through the installed fetcher; without one, no request: the user data are freed and -1 answered.
int32_t Asset_FetchUrl(const char* url, UrlFetchCompletion completion, UrlFetchFree release, void* userData);
