// Reading a JSON description: parsing that reports where the text goes wrong, and typed reads of
// values that name their key when a value has the wrong kind or lies out of range. Every fault is
// a DescriptionError.
#pragma once
#include <json-c/json.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A fault in the description, with where it is ("chunk 2 (GEN8), field 3: ...").
class DescriptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace mkjson {

struct JsonRelease {
    void operator()(json_object* o) const { json_object_put(o); }
};
using JsonPtr = std::unique_ptr<json_object, JsonRelease>;

// The text's one JSON value, strictly parsed (UTF-8 checked).
JsonPtr ParseJson(const std::string& text);

std::string Quoted(std::string_view s);
// The member's value, or null when the object has none.
json_object* Member(json_object* obj, const char* key);
std::vector<std::pair<std::string_view, json_object*>> Members(json_object* obj);
// Refuses keys other than `allowed`, so a misspelt key is reported instead of ignored.
void CheckKeys(json_object* obj, std::initializer_list<std::string_view> allowed);

std::string_view Text(json_object* value, const char* key);
int64_t Integer(json_object* value, const char* key, int64_t min, int64_t max);
// json-c reads a number past 2^64-1 as 2^64-1, so that value and above must be written as text
// ("18446744073709551615" or "0xffffffffffffffff"), which is read exactly.
uint64_t Unsigned64(json_object* value, const char* key);
double Real(json_object* value, const char* key, double max);
bool Boolean(json_object* value, const char* key);

}  // namespace mkjson
