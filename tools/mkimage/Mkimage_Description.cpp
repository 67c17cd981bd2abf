/*
 * Turns a JSON description into chunks appended to an image, in the order the description lists
 * them. Description_Build parses the text, then a builder walks the chunks and their fields and
 * writes each value into its chunk's body. Label names are shared by the whole walk, so a
 * reference may point forwards or into another chunk, and only after the last chunk can unmarked
 * ones be reported. Faults are thrown with their position put in front, and chunks added before a
 * fault are not taken back here.
 */
#include "Mkimage_Description.h"

#include <algorithm>
#include <cfloat>
#include <map>

#include "Mkimage_Json.h"
#include "writer/Writer_Assembler.h"
#include "writer/Writer_File.h"

using qxwriter::ChunkBody;
using qxwriter::Label;
using namespace mkjson;

namespace {

// The fields that are one key and one value written straight into the body.
struct ValueField {
    const char* key;
    void (*write)(ChunkBody& body, json_object* value);
};

// Each range check comes before the narrowing cast, so {"u8": 256} is refused instead of wrapping
// to 0. The lambdas capture nothing, which lets them convert to the plain function pointer in the
// table. A new one-value field type needs just a row here.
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
    // Made at the first mention of a name, by a ref or by a label; marked turns true once and
    // never goes back.
    struct NamedLabel {
        Label label;
        bool marked = false;
        std::string firstRef;  // where it was first referenced, for the error when it is never marked
    };

    void AddChunk(json_object* chunk, const std::string& where);
    void AddCode(json_object* code);
    void AddField(ChunkBody& body, json_object* field, const std::string& where);
    void AddFile(ChunkBody& body, json_object* field);
    NamedLabel& Named(json_object* value, const char* key);

    std::filesystem::path baseDir_;
    qxwriter::ImageWriter& image_;
    // Holds the names from all chunks. Named hands out references into it, which stay good because
    // a map never moves its nodes.
    std::map<std::string, NamedLabel, std::less<>> labels_;
};

void DescriptionBuilder::AddChunks(json_object* root) {
    if (!json_object_is_type(root, json_type_object)) throw DescriptionError("the description is not a JSON object");
    CheckKeys(root, {"chunks"});
    json_object* chunks = Member(root, "chunks");
    if (!chunks || !json_object_is_type(chunks, json_type_array)) throw DescriptionError("\"chunks\" is missing or not a list");
    for (size_t i = 0; i < json_object_array_length(chunks); ++i)
        AddChunk(json_object_array_get_idx(chunks, i), "chunks[" + std::to_string(i) + "]");
    // A ref may come before its label, so this has to wait for the last chunk. An entry still
    // unmarked was made by a ref, so its firstRef is filled.
    for (const auto& [name, named] : labels_)
        if (!named.marked) throw DescriptionError(named.firstRef + ": label " + Quoted(name) + " is never marked");
}

// The try block ends before the field loop because AddField puts the full position in front
// itself; inside the block a message would start with "chunks[2]: chunks[2].fields[0]: ".
void DescriptionBuilder::AddChunk(json_object* chunk, const std::string& where) {
    ChunkBody* body = nullptr;
    json_object* fields = nullptr;
    try {
        if (!json_object_is_type(chunk, json_type_object)) throw DescriptionError("a chunk is an object with a \"tag\"");
        // Member gives null for "code": null as well, so such a chunk falls through and CheckKeys
        // refuses the key.
        if (json_object* code = Member(chunk, "code")) {
            CheckKeys(chunk, {"code"});
            return AddCode(code);
        }
        CheckKeys(chunk, {"tag", "fields", "pool"});
        json_object* tag = Member(chunk, "tag");
        if (!tag) throw DescriptionError("\"tag\" is missing");
        std::string_view tagText = Text(tag, "tag");
        fields = Member(chunk, "fields");
        // The pool's content comes from the image, not from the description, so the only accepted
        // form is the one in the message; "pool": false is refused too.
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

// {"code": {"version": 15, "entries": [{"name": ..., "listing": text or a list of lines}]}} gives
// the "CODE", "VARI" and "FUNC" chunks of the assembled listings.
void DescriptionBuilder::AddCode(json_object* code) {
    CheckKeys(code, {"version", "entries"});
    json_object* version = Member(code, "version");
    json_object* entries = Member(code, "entries");
    if (!version || !entries || !json_object_is_type(entries, json_type_array))
        throw DescriptionError("\"code\" needs a \"version\" and a list of \"entries\"");
    std::vector<qxwriter::AssemblyUnit> units;
    for (size_t i = 0; i < json_object_array_length(entries); ++i) {
        json_object* entry = json_object_array_get_idx(entries, i);
        CheckKeys(entry, {"name", "listing"});
        json_object* listing = Member(entry, "listing");
        if (!Member(entry, "name") || !listing) throw DescriptionError("a code entry has a \"name\" and a \"listing\"");
        std::string text;
        // A list is joined with a line break after each item, so ["a", "b"] becomes "a\nb\n"; a
        // single text is taken as it stands.
        if (json_object_is_type(listing, json_type_array)) {
            for (size_t j = 0; j < json_object_array_length(listing); ++j)
                text.append(Text(json_object_array_get_idx(listing, j), "listing")).append("\n");
        } else {
            text = Text(listing, "listing");
        }
        units.push_back({std::string(Text(Member(entry, "name"), "name")), text});
    }
    qxwriter::AddAssembledCode(image_, units, uint32_t(Integer(version, "version", 0, UINT32_MAX)));
}

void DescriptionBuilder::AddField(ChunkBody& body, json_object* field, const std::string& where) {
    try {
        if (!json_object_is_type(field, json_type_object)) throw DescriptionError("a field is an object such as {\"u32\": 5}");
        // A file goes first since it may carry "align" beside it, which the one-key rule below
        // would refuse. An align on its own goes to the table.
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

// Alignment is applied before the bytes, so it is the file's start that lands on the boundary, not
// what follows the file. AddField has already found a non-null "file".
void DescriptionBuilder::AddFile(ChunkBody& body, json_object* field) {
    CheckKeys(field, {"file", "align"});
    std::filesystem::path path(Text(Member(field, "file"), "file"));
    if (json_object* align = Member(field, "align")) body.Align(uint32_t(Integer(align, "align", 1, UINT32_MAX)));
    body.Bytes(qxwriter::ReadFileBytes((path.is_absolute() ? path : baseDir_ / path).string()));
}

DescriptionBuilder::NamedLabel& DescriptionBuilder::Named(json_object* value, const char* key) {
    std::string name(Text(value, key));
    if (name.empty()) throw DescriptionError(Quoted(key) + " needs a name");
    // Looked up before emplace, since the arguments of emplace are evaluated even for a known name
    // and would ask the image for a label that nothing uses.
    auto it = labels_.find(name);
    if (it == labels_.end()) it = labels_.emplace(name, NamedLabel{image_.NewLabel(), false, {}}).first;
    return it->second;
}

}  // namespace

// root owns the whole tree; the builder and the views it takes from Text only borrow from it, so
// it has to live until AddChunks returns.
void Description_Build(const std::string& json, const std::filesystem::path& baseDir, qxwriter::ImageWriter& image) {
    JsonPtr root = ParseJson(json);
    DescriptionBuilder(baseDir, image).AddChunks(root.get());
}
