#include "Mkimage_Description.h"

#include <json-c/json.h>
#include <json-c/json_object_iterator.h>

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <map>
#include <memory>

#include "writer/Writer_File.h"

using qxwriter::ChunkBody;
using qxwriter::Label;

namespace {

struct JsonRelease {
    void operator()(json_object* o) const { json_object_put(o); }
};
using JsonPtr = std::unique_ptr<json_object, JsonRelease>;

struct TokenerRelease {
    void operator()(json_tokener* t) const { json_tokener_free(t); }
};

JsonPtr ParseJson(const std::string& text) {
    if (text.size() >= INT32_MAX) throw DescriptionError("the description is too large");
    // The tokener stops at a NUL and would take what follows for nothing.
    if (text.find('\0') != std::string::npos) throw DescriptionError("the description holds a NUL byte");
    std::unique_ptr<json_tokener, TokenerRelease> tok(json_tokener_new());
    if (!tok) throw DescriptionError("out of memory");
    json_tokener_set_flags(tok.get(), JSON_TOKENER_STRICT | JSON_TOKENER_VALIDATE_UTF8);
    // The length takes in the terminating NUL, so a value at the very end is complete.
    JsonPtr root(json_tokener_parse_ex(tok.get(), text.c_str(), int(text.size() + 1)));
    json_tokener_error err = json_tokener_get_error(tok.get());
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

std::vector<std::pair<std::string_view, json_object*>> Members(json_object* obj) {
    std::vector<std::pair<std::string_view, json_object*>> members;
    json_object_iterator it = json_object_iter_begin(obj), end = json_object_iter_end(obj);
    for (; !json_object_iter_equal(&it, &end); json_object_iter_next(&it))
        members.emplace_back(json_object_iter_peek_name(&it), json_object_iter_peek_value(&it));
    return members;
}

// Refuses keys other than `allowed`, so a misspelt key is reported instead of ignored.
void CheckKeys(json_object* obj, std::initializer_list<std::string_view> allowed) {
    for (auto [key, value] : Members(obj))
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) throw DescriptionError("unknown key " + Quoted(key));
}

std::string_view Text(json_object* value, const char* key) {
    if (!json_object_is_type(value, json_type_string)) throw DescriptionError(Quoted(key) + " needs a string");
    return {json_object_get_string(value), size_t(json_object_get_string_len(value))};
}

int64_t Integer(json_object* value, const char* key, int64_t min, int64_t max) {
    if (!json_object_is_type(value, json_type_int)) throw DescriptionError(Quoted(key) + " needs an integer");
    int64_t v = json_object_get_int64(value);
    if (v < min || v > max)
        throw DescriptionError(Quoted(key) + " value " + json_object_to_json_string(value) + " is out of range " +
                               std::to_string(min) + ".." + std::to_string(max));
    return v;
}

// json-c reads a number past 2^64-1 as 2^64-1, so that value and above must be written as text
// ("18446744073709551615" or "0xffffffffffffffff"), which is read exactly.
uint64_t Unsigned64(json_object* value, const char* key) {
    uint64_t v = 0;
    if (json_object_is_type(value, json_type_string)) {
        std::string_view text = Text(value, key);
        int base = text.starts_with("0x") ? 16 : 10;
        if (base == 16) text.remove_prefix(2);
        auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v, base);
        if (text.empty() || err != std::errc() || end != text.data() + text.size())
            throw DescriptionError(Quoted(key) + " text is not an integer from 0 to 2^64-1");
        return v;
    }
    if (!json_object_is_type(value, json_type_int) || json_object_get_int64(value) < 0 || (v = json_object_get_uint64(value)) == UINT64_MAX)
        throw DescriptionError(Quoted(key) + " needs an integer from 0 to 2^64-2, or text for any 64-bit value");
    return v;
}

double Real(json_object* value, const char* key, double max) {
    if (!json_object_is_type(value, json_type_double) && !json_object_is_type(value, json_type_int))
        throw DescriptionError(Quoted(key) + " needs a number");
    double v = json_object_get_double(value);
    if (!std::isfinite(v) || std::fabs(v) > max) throw DescriptionError(Quoted(key) + " value is out of range");
    return v;
}

// The fields that are one key and one value written straight into the body.
struct ValueField {
    const char* key;
    void (*write)(ChunkBody& body, json_object* value);
};

const ValueField kValueFields[] = {
    {"u8", [](ChunkBody& b, json_object* v) { b.U8(uint8_t(Integer(v, "u8", 0, UINT8_MAX))); }},
    {"u16", [](ChunkBody& b, json_object* v) { b.U16(uint16_t(Integer(v, "u16", 0, UINT16_MAX))); }},
    {"i16", [](ChunkBody& b, json_object* v) { b.I16(int16_t(Integer(v, "i16", INT16_MIN, INT16_MAX))); }},
    {"u32", [](ChunkBody& b, json_object* v) { b.U32(uint32_t(Integer(v, "u32", 0, UINT32_MAX))); }},
    {"i32", [](ChunkBody& b, json_object* v) { b.I32(int32_t(Integer(v, "i32", INT32_MIN, INT32_MAX))); }},
    {"u64", [](ChunkBody& b, json_object* v) { b.U64(Unsigned64(v, "u64")); }},
    {"f32", [](ChunkBody& b, json_object* v) { b.F32(float(Real(v, "f32", FLT_MAX))); }},
    {"f64", [](ChunkBody& b, json_object* v) { b.F64(Real(v, "f64", DBL_MAX)); }},
    {"align", [](ChunkBody& b, json_object* v) { b.Align(uint32_t(Integer(v, "align", 1, UINT32_MAX))); }},
    {"str",
     [](ChunkBody& b, json_object* v) {
         if (json_object_is_type(v, json_type_null)) return b.NoString();
         b.StringRef(Text(v, "str"));
     }},
};

class DescriptionBuilder {
public:
    DescriptionBuilder(const std::filesystem::path& baseDir, qxwriter::ImageWriter& image) : baseDir_(baseDir), image_(image) {}

    void AddChunks(json_object* root);

private:
    struct NamedLabel {
        Label label;
        bool marked = false;
        std::string firstRef;  // where it was first referenced, for the error when it is never marked
    };

    void AddChunk(json_object* chunk, const std::string& where);
    void AddField(ChunkBody& body, json_object* field, const std::string& where);
    void AddFile(ChunkBody& body, json_object* field);
    NamedLabel& Named(json_object* value, const char* key);

    std::filesystem::path baseDir_;
    qxwriter::ImageWriter& image_;
    std::map<std::string, NamedLabel, std::less<>> labels_;
};

void DescriptionBuilder::AddChunks(json_object* root) {
    if (!json_object_is_type(root, json_type_object)) throw DescriptionError("the description is not a JSON object");
    CheckKeys(root, {"chunks"});
    json_object* chunks = Member(root, "chunks");
    if (!chunks || !json_object_is_type(chunks, json_type_array)) throw DescriptionError("\"chunks\" is missing or not a list");
    for (size_t i = 0; i < json_object_array_length(chunks); ++i)
        AddChunk(json_object_array_get_idx(chunks, i), "chunks[" + std::to_string(i) + "]");
    for (const auto& [name, named] : labels_)
        if (!named.marked) throw DescriptionError(named.firstRef + ": label " + Quoted(name) + " is never marked");
}

void DescriptionBuilder::AddChunk(json_object* chunk, const std::string& where) {
    ChunkBody* body = nullptr;
    json_object* fields = nullptr;
    try {
        if (!json_object_is_type(chunk, json_type_object)) throw DescriptionError("a chunk is an object with a \"tag\"");
        CheckKeys(chunk, {"tag", "fields", "pool"});
        json_object* tag = Member(chunk, "tag");
        if (!tag) throw DescriptionError("\"tag\" is missing");
        std::string_view tagText = Text(tag, "tag");
        fields = Member(chunk, "fields");
        if (json_object* pool = Member(chunk, "pool")) {
            if (!json_object_is_type(pool, json_type_boolean) || !json_object_get_boolean(pool) || fields || tagText != "STRG")
                throw DescriptionError("the string pool is written {\"tag\": \"STRG\", \"pool\": true}");
            image_.AddStringChunk();
            return;
        }
        body = &image_.AddChunk(tagText);
        if (fields && !json_object_is_type(fields, json_type_array)) throw DescriptionError("\"fields\" is not a list");
    } catch (const std::runtime_error& e) {
        throw DescriptionError(where + ": " + e.what());
    }
    for (size_t j = 0; fields && j < json_object_array_length(fields); ++j)
        AddField(*body, json_object_array_get_idx(fields, j), where + ".fields[" + std::to_string(j) + "]");
}

void DescriptionBuilder::AddField(ChunkBody& body, json_object* field, const std::string& where) {
    try {
        if (!json_object_is_type(field, json_type_object)) throw DescriptionError("a field is an object such as {\"u32\": 5}");
        if (Member(field, "file")) return AddFile(body, field);
        auto members = Members(field);
        if (members.size() != 1) throw DescriptionError("a field has exactly one key");
        // Plain variables, not a structured binding: lambdas below capture the name.
        const auto name = members.front().first;
        json_object* value = members.front().second;
        if (name == "label") {
            NamedLabel& named = Named(value, "label");
            if (named.marked) throw DescriptionError("label " + Quoted(json_object_get_string(value)) + " is marked twice");
            named.marked = true;
            body.Mark(named.label);
        } else if (name == "ref") {
            NamedLabel& named = Named(value, "ref");
            if (named.firstRef.empty()) named.firstRef = where;
            body.Ref(named.label);
        } else {
            auto it = std::find_if(std::begin(kValueFields), std::end(kValueFields), [&](const ValueField& f) { return name == f.key; });
            if (it == std::end(kValueFields)) throw DescriptionError("unknown field type " + Quoted(name));
            it->write(body, value);
        }
    } catch (const std::runtime_error& e) {
        throw DescriptionError(where + ": " + e.what());
    }
}

void DescriptionBuilder::AddFile(ChunkBody& body, json_object* field) {
    CheckKeys(field, {"file", "align"});
    std::filesystem::path path(Text(Member(field, "file"), "file"));
    if (json_object* align = Member(field, "align")) body.Align(uint32_t(Integer(align, "align", 1, UINT32_MAX)));
    body.Bytes(qxwriter::ReadFileBytes((path.is_absolute() ? path : baseDir_ / path).string()));
}

DescriptionBuilder::NamedLabel& DescriptionBuilder::Named(json_object* value, const char* key) {
    std::string name(Text(value, key));
    if (name.empty()) throw DescriptionError(Quoted(key) + " needs a name");
    auto it = labels_.find(name);
    if (it == labels_.end()) it = labels_.emplace(name, NamedLabel{image_.NewLabel(), false, {}}).first;
    return it->second;
}

}  // namespace

void Description_Build(const std::string& json, const std::filesystem::path& baseDir, qxwriter::ImageWriter& image) {
    JsonPtr root = ParseJson(json);
    DescriptionBuilder(baseDir, image).AddChunks(root.get());
}
