/*
 * Wraps json-c: strict parsing into an owning pointer, then readers that check a value's kind and
 * range and throw a DescriptionError naming the key. The pointers and views taken from the parsed
 * tree are borrowed and are good only while its owner lives. A JSON null is a null pointer in
 * json-c, so the typed readers refuse it as the wrong kind.
 */
#include "Mkimage_Json.h"

#include <json-c/json_object_iterator.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace mkjson {

namespace {
struct TokenerRelease {
    void operator()(json_tokener* t) const { json_tokener_free(t); }
};
}  // namespace

JsonPtr ParseJson(const std::string& text) {
    // The length is passed on as an int with one added for the NUL, so the size has to stay below
    // INT32_MAX.
    if (text.size() >= INT32_MAX) throw DescriptionError("the description is too large");
    // The tokener stops at a NUL and would take what follows for nothing.
    if (text.find('\0') != std::string::npos) throw DescriptionError("the description holds a NUL byte");
    std::unique_ptr<json_tokener, TokenerRelease> tok(json_tokener_new());
    if (!tok) throw DescriptionError("out of memory");
    json_tokener_set_flags(tok.get(), JSON_TOKENER_STRICT | JSON_TOKENER_VALIDATE_UTF8);
    // The length takes in the terminating NUL, so a value at the very end is complete.
    JsonPtr root(json_tokener_parse_ex(tok.get(), text.c_str(), int(text.size() + 1)));
    json_tokener_error err = json_tokener_get_error(tok.get());
    // The text null parses without error to a null pointer; other non-objects, such as a list, get
    // through here and are left to the caller.
    if (err == json_tokener_success && !root) throw DescriptionError("the description is not a JSON object");
    if (err != json_tokener_success)
        throw DescriptionError(std::string("not valid JSON near byte ") + std::to_string(json_tokener_get_parse_end(tok.get())) +
                               ": " + json_tokener_error_desc(err));
    return root;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

json_object* Member(json_object* obj, const char* key) {
    json_object* value = nullptr;
    return json_object_object_get_ex(obj, key, &value) ? value : nullptr;
}

// obj has to be an object. Unlike Member, this keeps a key whose value is null, which is how
// {"str": null} reaches its writer.
std::vector<std::pair<std::string_view, json_object*>> Members(json_object* obj) {
    std::vector<std::pair<std::string_view, json_object*>> members;
    json_object_iterator it = json_object_iter_begin(obj), end = json_object_iter_end(obj);
    for (; !json_object_iter_equal(&it, &end); json_object_iter_next(&it))
        members.emplace_back(json_object_iter_peek_name(&it), json_object_iter_peek_value(&it));
    return members;
}

void CheckKeys(json_object* obj, std::initializer_list<std::string_view> allowed) {
    for (auto [key, value] : Members(obj))
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) throw DescriptionError("unknown key " + Quoted(key));
}

std::string_view Text(json_object* value, const char* key) {
    if (!json_object_is_type(value, json_type_string)) throw DescriptionError(Quoted(key) + " needs a string");
    return {json_object_get_string(value), size_t(json_object_get_string_len(value))};
}

// 5.0 is a double to json-c and is refused. An integer too big for int64 reads as INT64_MAX, so it
// is caught as long as max is lower.
int64_t Integer(json_object* value, const char* key, int64_t min, int64_t max) {
    if (!json_object_is_type(value, json_type_int)) throw DescriptionError(Quoted(key) + " needs an integer");
    int64_t v = json_object_get_int64(value);
    if (v < min || v > max)
        throw DescriptionError(Quoted(key) + " value " + json_object_to_json_string(value) + " is out of range " +
                               std::to_string(min) + ".." + std::to_string(max));
    return v;
}

uint64_t Unsigned64(json_object* value, const char* key) {
    uint64_t v = 0;
    if (json_object_is_type(value, json_type_string)) {
        std::string_view text = Text(value, key);
        int base = text.starts_with("0x") ? 16 : 10;
        if (base == 16) text.remove_prefix(2);
        auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v, base);
        // The end check refuses trailing characters: "12a" stops at the a. "0x" alone leaves
        // nothing after the prefix and is refused.
        if (text.empty() || err != std::errc() || end != text.data() + text.size())
            throw DescriptionError(Quoted(key) + " text is not an integer from 0 to 2^64-1");
        return v;
    }
    // The sign is tested first because json-c's unsigned getter reads a negative number as 0, so
    // -1 would otherwise pass as 0.
    if (!json_object_is_type(value, json_type_int) || json_object_get_int64(value) < 0 || (v = json_object_get_uint64(value)) == UINT64_MAX)
        throw DescriptionError(Quoted(key) + " needs an integer from 0 to 2^64-2, or text for any 64-bit value");
    return v;
}

double Real(json_object* value, const char* key, double max) {
    if (!json_object_is_type(value, json_type_double) && !json_object_is_type(value, json_type_int))
        throw DescriptionError(Quoted(key) + " needs a number");
    double v = json_object_get_double(value);
    // 1e39 passes for f64 but not for f32, whose caller gives FLT_MAX, about 3.4e38; so the later
    // cast to float cannot overflow.
    if (!std::isfinite(v) || std::fabs(v) > max) throw DescriptionError(Quoted(key) + " value is out of range");
    return v;
}

bool Boolean(json_object* value, const char* key) {
    if (!json_object_is_type(value, json_type_boolean)) throw DescriptionError(Quoted(key) + " needs true or false");
    return json_object_get_boolean(value) != 0;
}

}  // namespace mkjson
