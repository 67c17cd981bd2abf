// The HTTP builtins (http_get, http_post_string, http_get_file, http_request), registered among
// the file builtins, and their three result maps, delivered as the asynchronous HTTP event (62).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assets/Asset_UrlFetch.h"

// Registers the four names in their order (the file family calls it between INI and JSON).
void HTTP_RegisterFunctions();

// The request header lines of a ds map, in the map's order: "key: value" for each entry whose
// key and value are both texts (others are skipped). A key that is exactly "Content-Length" is
// not sent (the transfer states the body's true length) but gives its number to
// *contentLength. Nothing, when a key or value holds CR or LF: such a line could smuggle in
// headers of its own. A map index that names no map gives no lines.
std::optional<std::vector<std::string>> HTTP_BuildHeaders(int32_t mapIndex, int64_t* contentLength);

// The result maps: {"id", "url", "result", "http_status", "response_headers", "status"}; the
// buffer result adds "contentLength" and "sizeDownloaded" before "status". "status" is 0 when
// bytes arrived (the file result: when the file was written), else -1.
int32_t HTTP_TextResult(const UrlFetchResult& result, void* userData, int32_t* mapIndex);
int32_t HTTP_BufferResult(const UrlFetchResult& result, void* userData, int32_t* mapIndex);
int32_t HTTP_FileResult(const UrlFetchResult& result, void* userData, int32_t* mapIndex);
