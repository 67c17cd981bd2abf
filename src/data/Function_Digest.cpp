// The Base64, digest and network-state builtins of the platform family: argument reading only;
// the coders are Base64.cpp and Digest_*.cpp, the files come through the file layer, and the
// network state from net/Net_Status.
#include "data/Function_Digest.h"

#include <cstring>
#include <string>

#include "core/Base64.h"
#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Digest_Text.h"
#include "core/MemoryManager.h"
#include "core/String_Text.h"
#include "data/LoadSave_Files.h"
#include "os/OS_NetStatus.h"

namespace {

using Args = ScriptValue*;

// The bytes of a text argument without its terminator; none for a missing text.
std::string TextBytes(Args args, int32_t i) {
    const char* text = Arg_GetString(args, i);
    return text ? std::string(text) : std::string();
}

void F_Base64Encode(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const std::string bytes = TextBytes(args, 0);
    Result_SetText(result, Base64_Encode(bytes.data(), bytes.size()));
}

void F_Base64Decode(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // The decoded bytes become a text, which ends at the first zero byte among them.
    Result_SetText(result, Base64_Decode(TextBytes(args, 0)));
}

template <std::string (*Digest)(const void*, size_t)>
void F_DigestUtf8(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const std::string bytes = TextBytes(args, 0);
    Result_SetText(result, Digest(bytes.data(), bytes.size()));
}

// The digest of the characters as 16-bit little-endian units.
template <std::string (*Digest)(const void*, size_t)>
void F_DigestUnicode(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const std::string units = String_Utf16LE(Arg_GetString(args, 0));
    Result_SetText(result, Digest(units.data(), units.size()));
}

// A file named by a script, read whole: from the save area when it is there, else from the
// program's folder. Empty when it is in neither (or too large for the file layer to read).
class ScriptFile {
public:
    explicit ScriptFile(const char* name) {
        if (!name) return;
        data_ = LoadSave_ReadSaveFile(name, &size_);
        if (!data_) data_ = LoadSave_ReadBundleFile(name, &size_);
    }
    ~ScriptFile() {
        if (data_) MemoryManager_Free(data_);
    }
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;

    bool Found() const { return data_ != nullptr; }
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_t(size_); }

private:
    uint8_t* data_ = nullptr;
    int32_t size_ = 0;
};

// The digest of the file's bytes; a string value without text when there is no such file.
template <std::string (*Digest)(const void*, size_t)>
void F_DigestFile(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const ScriptFile file(Arg_GetString(args, 0));
    if (file.Found())
        Result_SetText(result, Digest(file.Data(), file.Size()));
    else
        result.SetString(nullptr);
}

void F_OsIsNetworkConnected(ScriptValue& result, CInstance*, CInstance*, int32_t, Args) {
    Result_SetReal(result, Net_IsConnected() ? 1.0 : 0.0);
}

const BuiltinRegistration kDigestBuiltins[] = {
    {"base64_encode", F_Base64Encode, 1, 0},
    {"base64_decode", F_Base64Decode, 1, 0},
    {"md5_string_unicode", F_DigestUnicode<Md5_HexOfBytes>, 1, 0},
    {"md5_string_utf8", F_DigestUtf8<Md5_HexOfBytes>, 1, 0},
    {"md5_file", F_DigestFile<Md5_HexOfBytes>, 1, 0},
    {"sha1_string_unicode", F_DigestUnicode<Sha1_HexOfBytes>, 1, 0},
    {"sha1_string_utf8", F_DigestUtf8<Sha1_HexOfBytes>, 1, 0},
    {"sha1_file", F_DigestFile<Sha1_HexOfBytes>, 1, 0},
    {"os_is_network_connected", F_OsIsNetworkConnected, 0, 0},
};

}  // namespace

void Function_Digest_Init() { Code_Function_AddAll(kDigestBuiltins); }
