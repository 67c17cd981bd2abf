// A native library as scripts and extension packages bind it: plain exports, one export under
// its decorated name (see below), real and text results, a null text, six reals, and a callback
// registration that posts a result from a thread of its own.
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int g_calls = 0;
std::string g_greeting;

using PostEvent = void (*)(int32_t, int32_t);
using CreateMap = int32_t (*)(int32_t, ...);
using InsertReal = bool (*)(int32_t, const char*, double);
using InsertString = bool (*)(int32_t, const char*, const char*);
PostEvent g_post = nullptr;
CreateMap g_create = nullptr;
InsertReal g_insertReal = nullptr;
InsertString g_insertString = nullptr;

}  // namespace

EXPORT double ext_add(double a, double b) {
    ++g_calls;
    return a + b;
}

// Exported as "_ext_miwa12", which has the same symbol-table hash as "_ext_mix@12": ELF linkers
// read '@' as a version, so the tests write the decorated name over this one in a copy of the
// library, and the loader then finds "ext_mix" only under its decorated name.
EXPORT double _ext_miwa12(double a, const char* text) {
    ++g_calls;
    return a * 100 + (text ? double(std::strlen(text)) : -1);
}

EXPORT const char* ext_greet(const char* name) {
    ++g_calls;
    g_greeting = std::string("hello ") + (name ? name : "(null)");
    return g_greeting.c_str();
}

EXPORT const char* ext_null() {
    ++g_calls;
    return nullptr;
}

EXPORT double ext_sum6(double a, double b, double c, double d, double e, double f) {
    ++g_calls;
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f;
}

EXPORT double ext_calls() { return g_calls; }

EXPORT void ext_RegisterCallbacks(PostEvent post, CreateMap create, InsertReal insertReal, InsertString insertString) {
    g_post = post;
    g_create = create;
    g_insertReal = insertReal;
    g_insertString = insertString;
}

// Posts {"source": "thread", "value": 42, "text": "done", "count": n} under `subtype` from a thread
// of its own; 1 once that thread has finished, 0 without registered callbacks.
EXPORT double ext_post_from_thread(double subtype) {
    if (!g_post) return 0;
    std::thread worker([subtype] {
        const int32_t map = g_create(2, "source", 0.0, "thread", "count", double(g_calls), nullptr);
        g_insertReal(map, "value", 42);
        g_insertString(map, "text", "done");
        g_post(map, int32_t(subtype));
    });
    worker.join();
    return 1;
}
