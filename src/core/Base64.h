// Standard Base64 (alphabet A-Z a-z 0-9 + /, "=" padding) for buffers and the base64 builtins.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Padded to a multiple of four characters; no bytes give the empty text.
std::string Base64_Encode(const void* bytes, size_t length);

// Decodes from the start and stops at the first "=", at the first character outside the
// alphabet or at the end. Each group of four characters gives three bytes; a final group of two
// or three gives one or two; a single left-over character gives none. The result may hold any
// byte, zero included.
std::string Base64_Decode(std::string_view text);
