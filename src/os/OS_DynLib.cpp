// dlopen, dlsym and dlclose. dlerror's text is per thread in glibc, so reading it right after the
// failing call is safe while other threads load libraries.
#include "os/OS_DynLib.h"

#include <dlfcn.h>

#include <cerrno>

OS_DynLib* OS_DynLibOpen(const std::string& path, std::string* error) {
    if (path.empty()) {
        if (error) *error = "no library name given";
        return nullptr;
    }
    dlerror();
    errno = 0;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const int code = errno;
    if (!handle && error) {
        const char* text = dlerror();
        *error = text ? text : "cannot open " + path;
    }
    errno = code;
    return static_cast<OS_DynLib*>(handle);
}

void* OS_DynLibSymbol(OS_DynLib* lib, const std::string& name, std::string* error) {
    if (!lib) {
        if (error) *error = "no library is open";
        return nullptr;
    }
    dlerror();
    errno = 0;
    void* address = dlsym(lib, name.c_str());
    const int code = errno;
    // A symbol may legitimately sit at address zero; only a pending error means it was not found.
    const char* text = dlerror();
    if (!address && error) *error = text ? text : "symbol " + name + " is null";
    errno = code;
    return address;
}

void OS_DynLibClose(OS_DynLib* lib) {
    if (lib) dlclose(lib);
}
