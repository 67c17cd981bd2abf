/*
 * Turns text listings of bytecode into instruction words and passes the result to the image's
 * chunk builders. Assembler reads a listing line by line and appends to one growing buffer;
 * branches are noted as fixups and patched once the labels are known. Named variables and
 * functions get placeholder operands, and their positions are collected so that AddAssembledCode
 * can link the uses of a name and mark the first. Code is assembled in the current numbering; for
 * versions below 15 ToOldFormat then rewrites it in place, after the linking. AssembleListing and
 * AssembledSize run the same assembler on a single listing.
 */
#include "writer/Writer_Assembler.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>

#include "writer/Writer_ChunksCode.h"

namespace qxwriter {

namespace {

// ---- the encoding ----

struct Mnemonic {
    const char* name;
    uint8_t opcode;
};
// The low five bits of an opcode choose the case in Instruction, and its 0x40 bit says that an
// operand may follow. That bit is what separates push (0xC0) from pushv (0x80), and pop (0x45)
// from popv (0x05).
constexpr Mnemonic kMnemonics[] = {
    {"push", 0xC0},    {"pushv", 0x80},   {"push.l", 0xC1}, {"push.g", 0xC2}, {"push.b", 0xC3}, {"push.i", 0x84},
    {"pop", 0x45},     {"popv", 0x05},    {"dup", 0x86},    {"conv", 0x07},   {"mul", 0x08},    {"div", 0x09},
    {"rem", 0x0A},     {"mod", 0x0B},     {"add", 0x0C},    {"sub", 0x0D},    {"and", 0x0E},    {"or", 0x0F},
    {"xor", 0x10},     {"neg", 0x11},     {"not", 0x12},    {"shl", 0x13},    {"shr", 0x14},    {"set", 0x15},
    {"b", 0xB6},       {"bt", 0xB7},      {"bf", 0xB8},     {"call", 0xD9},   {"pushenv", 0xBA}, {"popenv", 0xBB},
    {"ret", 0x9C},     {"exit", 0x9D},    {"popz", 0x9E},   {"break", 0xFF},
};

// The opcode's 0x40 bit as it appears in the whole word, where the opcode fills bits 24 to 31.
constexpr uint32_t kOperand = 1u << 30;
constexpr int32_t kTypeVariable = 5, kTypeString = 6, kTypeExtra = 15;

// Type suffixes: the type 1 suffix for opcodes whose byte AND 0xA0 is 0x80, both for 0.
int32_t SuffixCount(uint8_t opcode) {
    // For example 0xC0 (push) gives 0x80 and takes one suffix, 0x0C (add) gives 0 and takes two,
    // and 0xB6 (b) gives 0xA0 and takes none.
    const uint8_t form = opcode & 0xA0;
    return form == 0x80 ? 1 : form == 0 ? 2 : 0;
}

std::optional<int32_t> TypeCode(const std::string& suffix) {
    static const std::map<std::string, int32_t> codes = {{"d", 0}, {"f", 1}, {"i", 2},  {"l", 3},  {"b", 4},
                                                         {"v", 5}, {"s", 6}, {"ds", 7}, {"e", 15}, {"8", 8},
                                                         {"9", 9}};
    auto it = codes.find(suffix);
    if (it == codes.end()) return std::nullopt;
    return it->second;
}

// The operand size by type code, used by ToOldFormat to step over operands. Type 15 gives 0, which
// matters because push.e, pop.e and break have the operand bit set although nothing follows their
// word.
int32_t OperandBytes(int32_t type) {
    switch (type) {
    case 0:
    case 3: return 8;
    case 1:
    case 2:
    case 4:
    case 5:
    case 6: return 4;
    default: return 0;
    }
}

// The old numbering of an executor index (bytecode 14 and before); -1 where the old format has none.
int32_t OldIndex(int32_t index, uint32_t word) {
    if (index == 0 || index == 31) return index;
    if (index >= 5 && index <= 20) return index - 4;
    // The comparison sits in bits 8 to 15, so lt (1) becomes 16 + 1 = 17 and gt (6) becomes 22.
    if (index == 21) return 16 + int32_t((word >> 8) & 0xFF);
    if (index >= 22 && index <= 29) return index + 1;
    return -1;
}

// ---- variables ----

enum class NameKind { Instance, Global, Local, Builtin };

// The uses of one name of one kind within a unit. Positions are byte offsets of instruction words,
// not of their operands, in ascending order; an entry is created with its first use, so
// positions[0] exists.
struct Uses {
    std::string name;
    NameKind kind = NameKind::Instance;
    std::vector<uint32_t> positions;
};

struct Assembled {
    std::vector<uint8_t> bytes;
    std::vector<Uses> variables;
    std::vector<Uses> functions;
};

class Assembler {
public:
    // The pool may be null; quoted strings are then refused and only "#index" is accepted.
    Assembler(std::string unit, StringPool* pool) : unit_(std::move(unit)), pool_(pool) {}

    // Works once per Assembler: the buffer is moved out at the end, while labels and fixups stay
    // behind.
    Assembled Run(const std::string& listing) {
        std::istringstream in(listing);
        std::string line;
        while (std::getline(in, line)) {
            ++lineNumber_;
            Line(line);
        }
        // Labels may come after the branches that name them, so offsets are filled in only when
        // the whole listing has been read.
        for (const Fixup& f : fixups_) {
            auto it = labels_.find(f.label);
            // Fail reports lineNumber_, so it is set back to the line of the branch rather than
            // left at the last line.
            lineNumber_ = f.line;
            if (it == labels_.end()) Fail("unknown label " + f.label);
            // The distance counts 4-byte words from the branch word itself: a branch at byte 8 to
            // a label at byte 0 gives -2, stored in the low 23 bits as 0x7FFFFE. The upper nine
            // bits keep the opcode.
            const int64_t words = (int64_t(it->second) - int64_t(f.at)) / 4;
            PutWord(f.at, (WordAt(f.at) & 0xFF800000u) | (uint32_t(words) & 0x7FFFFF));
        }
        return std::move(out_);
    }

private:
    struct Fixup {
        uint32_t at;
        std::string label;
        int line;
    };

    [[noreturn]] void Fail(const std::string& what) const {
        throw WriterError("assembling \"" + unit_ + "\", line " + std::to_string(lineNumber_) + ": " + what);
    }

    uint32_t Here() const { return uint32_t(out_.bytes.size()); }
    void Emit(uint32_t word) {
        for (int i = 0; i < 4; ++i) out_.bytes.push_back(uint8_t(word >> (8 * i)));
    }
    void EmitBytes(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        out_.bytes.insert(out_.bytes.end(), p, p + n);
    }
    uint32_t WordAt(uint32_t at) const {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= uint32_t(out_.bytes[at + i]) << (8 * i);
        return w;
    }
    void PutWord(uint32_t at, uint32_t w) {
        for (int i = 0; i < 4; ++i) out_.bytes[at + i] = uint8_t(w >> (8 * i));
    }

    // Splits at white space, but a token that starts with a quote runs to the next quote, spaces
    // included, and keeps both quotes so that StringIndex can recognise it. There are no escapes.
    // Without a closing quote the token takes the rest of the line, and StringIndex then rejects
    // it.
    static std::vector<std::string> Split(const std::string& text) {
        std::vector<std::string> tokens;
        size_t i = 0;
        while (i < text.size()) {
            if (std::isspace(uint8_t(text[i]))) {
                ++i;
            } else if (text[i] == '"') {
                const size_t end = text.find('"', i + 1);
                tokens.push_back(text.substr(i, end == std::string::npos ? std::string::npos : end - i + 1));
                i = end == std::string::npos ? text.size() : end + 1;
            } else {
                size_t end = i;
                while (end < text.size() && !std::isspace(uint8_t(text[end]))) ++end;
                tokens.push_back(text.substr(i, end - i));
                i = end;
            }
        }
        return tokens;
    }

    static std::string StripComment(const std::string& line) {
        // Tracks quotes so that a semicolon inside a string operand does not cut the line.
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') quoted = !quoted;
            if (line[i] == ';' && !quoted) return line.substr(0, i);
        }
        return line;
    }

    int64_t Integer(const std::string& text) const {
        char* end = nullptr;
        // Base 0 reads the prefix as in C: "0x10" is 16 and "010" is 8. Text left after the
        // number, as in "12a", is an error.
        const long long value = std::strtoll(text.c_str(), &end, 0);
        if (text.empty() || *end) Fail("not a number: " + text);
        return value;
    }
    double Real(const std::string& text) const {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end) Fail("not a number: " + text);
        return value;
    }

    void Line(const std::string& raw) {
        std::vector<std::string> tokens = Split(StripComment(raw));
        // A line may hold several labels and then an instruction. Each label takes the current end
        // of the buffer, so it names whatever is emitted next, or the end of the code if nothing
        // is.
        while (!tokens.empty() && tokens[0].back() == ':') {
            const std::string label = tokens[0].substr(0, tokens[0].size() - 1);
            if (!labels_.emplace(label, Here()).second) Fail("label " + label + " marked twice");
            tokens.erase(tokens.begin());
        }
        if (tokens.empty()) return;
        if (tokens[0] == ".word") {
            if (tokens.size() != 2) Fail(".word takes one value");
            return Emit(uint32_t(Integer(tokens[1])));
        }
        Instruction(tokens);
    }

    // The mnemonic and its suffixes: the longest known name whose suffix count fits.
    void Decode(const std::string& text, uint8_t& opcode, int32_t& t1, int32_t& t2) const {
        std::vector<std::string> parts;
        std::stringstream ss(text);
        for (std::string part; std::getline(ss, part, '.');) parts.push_back(part);
        for (size_t k = std::min<size_t>(2, parts.size()); k >= 1; --k) {
            std::string name = parts[0];
            for (size_t i = 1; i < k; ++i) name += "." + parts[i];
            for (const Mnemonic& m : kMnemonics) {
                const size_t given = parts.size() - k, wanted = size_t(SuffixCount(m.opcode));
                // The second type of a two-type opcode may be left out; it is then 0.
                if (name != m.name || !(given == wanted || (wanted == 2 && given == 1))) continue;
                std::vector<int32_t> types;
                for (size_t i = k; i < parts.size(); ++i) {
                    std::optional<int32_t> code = TypeCode(parts[i]);
                    if (!code) Fail("unknown type suffix ." + parts[i]);
                    types.push_back(*code);
                }
                opcode = m.opcode;
                t1 = types.size() > 0 ? types[0] : 0;
                t2 = types.size() > 1 ? types[1] : 0;
                // Going from 0xD9 to 0x99 clears the operand bit: the function comes from a value,
                // so no operand word follows and Call writes only the argument count.
                if (opcode == 0xD9 && t1 == kTypeVariable) opcode = 0x99;  // call through a function value
                // The opcode 0xFF has the operand bit set, so type 15 is needed for OperandBytes
                // to report that nothing follows.
                if (opcode == 0xFF) t1 = kTypeExtra;  // break words carry no operand
                return;
            }
        }
        Fail("unknown instruction " + text);
    }

    void Instruction(const std::vector<std::string>& tokens) {
        uint8_t opcode = 0;
        int32_t t1 = 0, t2 = 0;
        Decode(tokens[0], opcode, t1, t2);
        const std::vector<std::string> args(tokens.begin() + 1, tokens.end());
        // The first type goes in bits 16 to 19 and the second in bits 20 to 23: pop.v.i has opcode
        // 0x45 and types 5 and 2, giving 0x45250000. The low 16 bits stay free for the cases
        // below.
        const uint32_t base = uint32_t(opcode) << 24 | uint32_t(t2) << 20 | uint32_t(t1) << 16;
        switch (opcode & 0x1F) {
        case 0: return Push(opcode, base, t1, args);
        case 1:
        case 2:
        case 3: return PushNamed(base, opcode, args);
        // The value itself lies in the low 16 bits: -3 is stored as 0xFFFD.
        case 4: return Emit(base | (uint32_t(Arg(args, 0)) & 0xFFFF));
        case 5: return Pop(base, t1, args);
        case 6: return Dup(base, args);
        // The comparison goes in bits 8 to 15, where OldIndex looks for it: set.d.d lt is
        // 0x15000100.
        case 21: return Emit(base | uint32_t(Comparison(args)) << 8);
        case 22:
        case 23:
        case 24:
        case 26:
        case 27: return Branch(base, args);
        case 25: return Call(opcode, base, args);
        case 31: return Emit(base | (args.empty() ? 0 : uint32_t(Arg(args, 0)) & 0xFFFF));
        default:
            if (!args.empty()) Fail(tokens[0] + " takes no operand");
            return Emit(base);
        }
    }

    int64_t Arg(const std::vector<std::string>& args, size_t i) const {
        if (i >= args.size()) Fail("an operand is missing");
        return Integer(args[i]);
    }

    // The word's low 16 bits: the value of an e push, the scope of pushv and popv, which have no
    // operand word.
    void InWord(uint32_t base, const std::vector<std::string>& args) {
        if (args.size() != 1) Fail("the instruction takes one number");
        Emit(base | (uint32_t(Arg(args, 0)) & 0xFFFF));
    }

    void Push(uint8_t opcode, uint32_t base, int32_t type, const std::vector<std::string>& args) {
        // Both forms keep their number in the instruction word, so they must be sorted out before
        // an operand is emitted: pushv.v -10 becomes 0x8005FFF6.
        if (type == kTypeExtra || !(opcode & 0x40)) return InWord(base, args);
        if (args.size() != 1) Fail("push takes one operand");
        const std::string& a = args[0];
        switch (type) {
        // The operand is parsed before the instruction word is emitted. A double takes 8 bytes,
        // which makes the whole instruction 12 bytes long.
        case 0: {
            const double d = Real(a);
            Emit(base);
            return EmitBytes(&d, 8);
        }
        case 1: {
            const float f = float(Real(a));
            Emit(base);
            return EmitBytes(&f, 4);
        }
        case 3: {
            const int64_t l = Integer(a);
            Emit(base);
            return EmitBytes(&l, 8);
        }
        case 4: Emit(base); return Emit(a == "true" ? 1u : a == "false" ? 0u : uint32_t(Integer(a)));
        case kTypeString: Emit(base); return Emit(StringIndex(a));
        case kTypeVariable: return VariableOperand(base, a);
        default: Emit(base); return Emit(uint32_t(Integer(a)));
        }
    }

    uint32_t StringIndex(const std::string& a) const {
        // The quotes are removed before the text enters the pool, and the index it gets there
        // becomes the operand.
        if (a.size() >= 2 && a.front() == '"' && a.back() == '"') {
            if (!pool_) Fail("strings need an image's string pool; write #index");
            return pool_->Intern(a.substr(1, a.size() - 2));
        }
        if (a.size() > 1 && a[0] == '#') return uint32_t(Integer(a.substr(1)));
        Fail("not a string: " + a);
    }

    // push.l, push.g, push.b: a name, local, global or builtin by the opcode.
    void PushNamed(uint32_t base, uint8_t opcode, const std::vector<std::string>& args) {
        if (args.size() != 1) Fail("the push takes a variable name");
        // Indexed by the low opcode bits, 1 to 3; entry 0 only fills the gap. The scope goes in
        // the low 16 bits, so push.g.v has -5 there and starts with the word 0xC205FFFB.
        static constexpr int16_t scopes[] = {0, -7, -5, -6};
        const NameKind kinds[] = {NameKind::Instance, NameKind::Local, NameKind::Global, NameKind::Builtin};
        const int32_t k = opcode & 0x1F;
        Emit(base | uint16_t(scopes[k]));
        // A leading "@" is dropped without effect, since the opcode has already fixed the kind.
        // The flags are bits 31 and 29, the same that VariableOperand sets for a plain variable
        // with a scope.
        Reference(args[0][0] == '@' ? args[0].substr(1) : args[0], kinds[k], 0xA0000000u);
    }

    // An operand word for a variable: its flags, and the id or a chain to its name.
    void Reference(const std::string& name, NameKind kind, uint32_t flags) {
        // A numeric name is an id and is written directly under the flags, in the low 28 bits. It
        // is not recorded, so it gets no reference record.
        if (!name.empty() && std::isdigit(uint8_t(name[0]))) return Emit(flags | (uint32_t(Integer(name)) & 0x0FFFFFFF));
        const uint32_t at = Here() - 4;  // the chain names the instruction word
        Emit(flags);
        // Names match only within their kind: local.x and self.x are two entries, while self.x and
        // other.x share one.
        for (Uses& u : out_.variables)
            if (u.name == name && u.kind == kind) return u.positions.push_back(at);
        out_.variables.push_back({name, kind, {at}});
    }

    void VariableOperand(uint32_t base, const std::string& text) {
        const size_t dot = text.find('.');
        if (dot == std::string::npos) Fail("a variable is scope.name: " + text);
        const std::string scope = text.substr(0, dot);
        std::string name = text.substr(dot + 1);
        // Bit 31 marks a variable without an array index; "[]" clears it.
        uint32_t flags = 1u << 31;
        if (name.size() > 2 && name.ends_with("[]")) {
            flags = 0;
            name.resize(name.size() - 2);
        }
        NameKind kind = NameKind::Instance;
        int64_t code = 0;
        static const std::map<std::string, int32_t> named = {{"self", -1},   {"other", -2},  {"all", -3},
                                                             {"noone", -4},  {"global", -5}, {"builtin", -6},
                                                             {"local", -7}};
        if (scope != "stack") {
            auto it = named.find(scope);
            code = it != named.end() ? it->second : Integer(scope);
            // Bit 29 marks a scope held in the instruction word. For "stack" it stays clear and
            // the scope code stays 0.
            flags |= 1u << 29;
            // Instance ids from 100000 to 132767 are too large for 16 signed bits, so they are
            // stored less 100000 with bit 30 as the marker: 100005 becomes 5.
            if (code >= 100000 && code - 100000 <= 0x7FFF) {
                flags |= 1u << 30;
                code -= 100000;
            }
            if (code < -32768 || code > 32767) Fail("the scope does not fit the instruction: " + scope);
            if (code == -5) kind = NameKind::Global;
            if (code == -7) kind = NameKind::Local;
        }
        // "@" decides the kind whatever the scope says, so this has to follow the scope's own
        // choice.
        if (name[0] == '@') {
            kind = NameKind::Builtin;
            name = name.substr(1);
        }
        Emit(base | kOperand | uint16_t(int16_t(code)));
        Reference(name, kind, flags);
    }

    void Pop(uint32_t base, int32_t type, const std::vector<std::string>& args) {
        // Tested first because pop.e also has the operand bit set. The first number fills the low
        // byte and the second the next one: pop.e.v 4 0 is 0x455F0004.
        if (type == kTypeExtra) return Emit(base | (uint32_t(Arg(args, 1)) & 0xFF) << 8 | (uint32_t(Arg(args, 0)) & 0xFF));
        if (!(base & kOperand)) return InWord(base, args);
        if (args.size() != 1) Fail("pop takes a variable");
        VariableOperand(base, args[0]);
    }

    void Dup(uint32_t base, const std::vector<std::string>& args) {
        // Bit 8 marks the swap form and its two counts take four bits each: dup.v swap 1 2 has
        // 0x112 in its low bits.
        if (!args.empty() && args[0] == "swap") return Emit(base | 0x100 | uint32_t(Arg(args, 1) & 0xF) << 4 | uint32_t(Arg(args, 2) & 0xF));
        Emit(base | (args.empty() ? 0 : uint32_t(Arg(args, 0)) & 0xFF));
    }

    int32_t Comparison(const std::vector<std::string>& args) const {
        static const std::map<std::string, int32_t> kinds = {{"lt", 1}, {"le", 2}, {"eq", 3}, {"ne", 4}, {"ge", 5}, {"gt", 6}};
        if (args.size() != 1) Fail("set takes a comparison");
        auto it = kinds.find(args[0]);
        return it != kinds.end() ? it->second : int32_t(Integer(args[0]));
    }

    void Branch(uint32_t base, const std::vector<std::string>& args) {
        if (args.size() != 1) Fail("a branch takes a label");
        // Recorded before the word is emitted, so that Here() is the branch's own offset.
        fixups_.push_back({Here(), args[0], lineNumber_});
        Emit(base);
    }

    void Call(uint8_t opcode, uint32_t base, const std::vector<std::string>& args) {
        if (opcode == 0x99) return Emit(base | (uint32_t(Arg(args, 0)) & 0xFFFF));
        if (args.size() != 2) Fail("call takes a function and an argument count");
        Emit(base | (uint32_t(Arg(args, 1)) & 0xFFFF));
        if (args[0][0] == '#') return Emit(uint32_t(Integer(args[0].substr(1))));
        // As in Reference, the position is that of the instruction word. The zero operand holds
        // the place until LinkReferenceChain runs.
        const uint32_t at = Here() - 4;
        Emit(0);
        for (Uses& u : out_.functions)
            if (u.name == args[0]) return u.positions.push_back(at);
        out_.functions.push_back({args[0], NameKind::Instance, {at}});
    }

    std::string unit_;
    StringPool* pool_;
    Assembled out_;
    std::map<std::string, uint32_t> labels_;
    std::vector<Fixup> fixups_;
    int lineNumber_ = 0;
};

// Rewrites the current numbering into the old one, instruction by instruction.
void ToOldFormat(std::vector<uint8_t>& bytes, const std::string& unit) {
    for (size_t at = 0; at + 4 <= bytes.size();) {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i) word |= uint32_t(bytes[at + i]) << (8 * i);
        const int32_t old = OldIndex(int32_t((word >> 24) & 0x1F), word);
        if (old < 0) throw WriterError("\"" + unit + "\": the old bytecode format has no such instruction");
        word = (word & 0xE0FFFFFFu) | uint32_t(old) << 24;
        // The old opcode now carries the comparison, so its former bits are cleared: 0x15000100
        // becomes 0x11000000.
        if (old >= 17 && old <= 22) word &= ~0xFF00u;
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(word >> (8 * i));
        // Read from the rewritten word, which is fine because neither the types nor the operand
        // bit were touched.
        at += 4 + ((word & kOperand) ? size_t(OperandBytes(int32_t((word >> 16) & 0xF))) : 0);
    }
}

}  // namespace

void AddAssembledCode(ImageWriter& image, const std::vector<AssemblyUnit>& units, uint32_t version) {
    const bool newFormat = version >= 15;
    std::vector<CodeEntryInfo> entries;
    std::vector<ReferenceInfo> variables, functions;
    std::vector<LocalsInfo> locals;
    // Indexed by NameKind, so the order must follow that enum; Builtin has no table and is handled
    // apart. The tables span the units, so a name of one kind has the same slot in each of them.
    std::map<std::string, int32_t> slots[3];  // instance, global and local names
    for (const AssemblyUnit& unit : units) {
        Assembled code = Assembler(unit.name, &image.Strings()).Run(unit.listing);
        CodeEntryInfo entry;
        entry.name = unit.name;
        entry.localsWord = unit.localsWord;
        entry.blockOffset = unit.blockOffset;
        LocalsInfo unitLocals{unit.name, {}};
        for (const Uses& u : code.variables) {
            const Label first = image.NewLabel();
            // The label marks the first use and goes into the reference record as well, which ties
            // the record to the start of its chain.
            entry.marks.push_back({u.positions[0], first});
            LinkReferenceChain(code.bytes, u.positions, newFormat ? ChainKind::VariableNew : ChainKind::VariableOld);
            ReferenceInfo r{u.name, uint32_t(u.positions.size()), first};
            if (u.kind == NameKind::Builtin) {
                r.scope = -1;
                r.slot = -6;
            } else {
                auto& table = slots[int(u.kind)];
                r.scope = u.kind == NameKind::Global ? -5 : u.kind == NameKind::Local ? -7 : -1;
                // A new name takes the table's size before insertion, so slots run 0, 1, 2 in
                // order of first use; a known name keeps its slot.
                r.slot = table.emplace(u.name, int32_t(table.size())).first->second;
                // A unit has one entry per name and kind, so a local is listed once however often
                // it is used.
                if (u.kind == NameKind::Local) unitLocals.names.push_back(u.name);
            }
            variables.push_back(r);
        }
        for (const Uses& u : code.functions) {
            const Label first = image.NewLabel();
            entry.marks.push_back({u.positions[0], first});
            LinkReferenceChain(code.bytes, u.positions, ChainKind::Function);
            functions.push_back({u.name, uint32_t(u.positions.size()), first});
        }
        // Must come after the linking, and before the bytes are moved into the entry.
        if (!newFormat) ToOldFormat(code.bytes, unit.name);
        entry.instructions = std::move(code.bytes);
        entries.push_back(std::move(entry));
        locals.push_back(std::move(unitLocals));
    }
    AddCodeChunk(image, entries, newFormat);
    // The order here is global, instance, local, which differs from the order of the slots array.
    const VariableCounts counts{int32_t(slots[1].size()), int32_t(slots[0].size()), int32_t(slots[2].size())};
    AddVariableChunk(image, variables, newFormat, counts);
    AddFunctionChunk(image, functions, newFormat, newFormat ? locals : std::vector<LocalsInfo>{});
}

std::vector<uint8_t> AssembleListing(const std::string& listing) {
    Assembled code = Assembler("listing", nullptr).Run(listing);
    // With no image there are no records to hold a chain, so a symbolic name would keep its
    // placeholder operand.
    if (!code.variables.empty() || !code.functions.empty())
        throw WriterError("a listing alone names variables and functions by id");
    return std::move(code.bytes);
}

size_t AssembledSize(const std::string& listing) {
    ImageWriter scratch;  // strings take their 4 bytes whatever index its pool gives them
    return Assembler("listing", &scratch.Strings()).Run(listing).bytes.size();
}

}  // namespace qxwriter
