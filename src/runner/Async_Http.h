// HTTP requests of the networking engine on the asynchronous request list: a carrier request
// mirrors the transfer's progress each frame, fills the response headers map when it completes
// and delivers through the engine's completion.
#pragma once
#include <cstdint>
#include <memory>

class HttpRequest;

// Main thread. Puts the request on the list (at its head); its id.
int32_t Async_AddHttpRequest(std::unique_ptr<HttpRequest> request);
