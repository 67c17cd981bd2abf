/*
 * Checks a unit's bytecode without running it: it follows the paths from the start offset with
 * cell types in place of values and refuses code whose stack does not fit. Split first finds the
 * instruction boundaries; Flow then gives a reached instruction its incoming stack and queues it,
 * and Step applies its pops and pushes and flows the outcome to its successors. Stacks are nodes
 * of one shared tree, a top cell plus a parent, so equal stacks have equal indices and joining
 * paths compare by one integer. A refusal is thrown from wherever it arises and Run turns it into
 * a result with `ok` false. The result also keeps what the walk learned per instruction, such as
 * the cell count of a dup, and the largest stack size in bytes.
 */
#include "vm/VM_Verify.h"

#include <unordered_map>

#include "core/Code_Memory.h"
#include "core/Format_Number.h"
#include "core/Object_Base.h"
#include "vm/VM_Instruction.h"
#include "vm/VM_Operators.h"

namespace {

// A refusal; caught at the top of the walk, never leaves the verifier.
struct Refusal {
    // Becomes the result's `error`; the offset travels separately, in `errorOffset`.
    std::string text;
};

// The range tests here rely on the order of the type codes: double, float, int, long and bool come
// first, then variable, then string.
bool IsRaw(int32_t t) { return t >= VM_TYPE_DOUBLE && t <= VM_TYPE_BOOL; }
// A bool cell passes wherever an int is wanted and the reverse, but neither stands in for a long.
bool IsIntLike(int32_t t) { return t == VM_TYPE_INT || t == VM_TYPE_BOOL; }
// Bool is left out on purpose of VM_BinaryResultType, which gives bool pairs rules of their own.
bool IsNumeric(int32_t t) { return t == VM_TYPE_DOUBLE || t == VM_TYPE_INT || t == VM_TYPE_LONG; }
// The types a cell can hold: every raw type, values and strings.
bool IsCellType(int32_t t) { return t >= VM_TYPE_DOUBLE && t <= VM_TYPE_STRING; }
bool IsVariable(int32_t t) { return t == VM_TYPE_VARIABLE; }
bool IsString(int32_t t) { return t == VM_TYPE_STRING; }
// Types an operator reads; floats only travel through conversions.
bool IsOperandType(int32_t t) { return IsCellType(t) && t != VM_TYPE_FLOAT; }
// A cell read as `want`: the same type, or both 32-bit integers.
bool Matches(int32_t cell, int32_t want) { return cell == want || (IsIntLike(cell) && IsIntLike(want)); }

// Names a type for refusal texts only. The with-loop marker is tested first, because the mask to
// four bits would otherwise give it the name of another type.
const char* TypeName(int32_t t) {
    if (t == VM_TYPE_WITH) return "with-loop";
    static const char* const names[16] = {"d", "f", "i", "l", "b", "v", "s", "ds", "8", "9", "10", "11", "12", "13", "14", "e"};
    return names[t & 15];
}

// One instance checks one unit once, since Run moves the result out. Between steps the rule is
// that an instruction's `state` is either unreached or the single stack that every path found so
// far brings to it.
class Verifier {
public:
    // The first node is the empty stack, with no type, no parent and zero depth and bytes. It must
    // be in place before the walk, since VM_NODE_EMPTY is used as its index and Push reads its
    // depth.
    Verifier(const uint8_t* code, int32_t size, int32_t start, const VMVerifyLimits& limits)
        : code_(code), size_(size), start_(start), limits_(limits) {
        out_.nodes.push_back({-1, -1, 0, 0});
    }

    // Works through a stack of pending instructions until none is left. It ends even for code with
    // loops, because Flow queues an instruction only on its first arrival.
    VMVerified Run() {
        try {
            Split();
            // Starting at the very end means there is nothing to step through, so the end is
            // reached with an empty stack.
            if (start_ == size_) {
                out_.endState = VM_NODE_EMPTY;
            } else {
                Flow(start_, VM_NODE_EMPTY);
                while (!work_.empty()) {
                    const int32_t n = work_.back();
                    work_.pop_back();
                    Step(n);
                }
            }
            out_.ok = true;
        } catch (const Refusal& refusal) {
            out_.ok = false;
            out_.error = refusal.text;
        }
        // A refused unit still returns its partly filled result, so `ok` has to be looked at
        // before the other fields.
        return std::move(out_);
    }

private:
    [[noreturn]] void Refuse(const std::string& text) const { throw Refusal{text}; }

    // Puts the word together from single bytes, lowest first, so neither the code's alignment nor
    // the host's byte order matters. The caller must know that four bytes remain at `at`.
    uint32_t WordAt(int32_t at) const {
        return uint32_t(code_[at]) | uint32_t(code_[at + 1]) << 8 | uint32_t(code_[at + 2]) << 16 |
               uint32_t(code_[at + 3]) << 24;
    }

    // The instruction boundaries, walked as the run loop walks them.
    void Split() {
        if (size_ < 0 || size_ % 4 != 0) Refuse(Format_Printf("the code's size %d is not a whole number of words", size_));
        if (start_ < 0 || start_ > size_ || start_ % 4 != 0)
            Refuse(Format_Printf("the start offset %d lies outside the code", start_));
        // Words that hold operands keep -1. With a 4-byte operand on the instruction at offset 0,
        // entry 0 is 0, entry 1 stays -1 and the instruction at offset 8 puts 1 into entry 2.
        indexAt_.assign(size_t(size_ / 4), -1);
        for (int32_t at = 0; at < size_;) {
            out_.errorOffset = at;
            const int32_t length = VM_InstructionSize(WordAt(at));
            // Compares with the bytes left instead of adding to `at`, so an operand cut off by the
            // end is refused before anything reads it.
            if (length > size_ - at) Refuse("the operand runs past the end of the code");
            indexAt_[size_t(at / 4)] = int32_t(out_.offsets.size());
            out_.offsets.push_back(at);
            at += length;
        }
        out_.state.assign(out_.offsets.size(), VM_NODE_UNREACHED);
        out_.aux.assign(out_.offsets.size(), 0);
        // Can be tested only after the walk, when `indexAt_` tells instructions from operand
        // words.
        if (start_ < size_ && indexAt_[size_t(start_ / 4)] < 0) Refuse("the start offset is not an instruction");
    }

    // The cells `node` brings reach byte offset `to`.
    void Flow(int64_t to, int32_t node) {
        // The target is 64 bits wide so that a far branch is caught here and does not wrap round
        // into the code. An offset equal to `size_` is allowed and means running off the end.
        if (to < 0 || to > size_ || to % 4 != 0) Refuse(Format_Printf("a branch leads to %lld, outside the code", (long long)to));
        int32_t* slot;
        // The end has no instruction to step, so only its stack is recorded; all paths that run
        // off the end must agree on it.
        if (to == size_) {
            slot = &out_.endState;
        } else {
            const int32_t n = indexAt_[size_t(to / 4)];
            if (n < 0) Refuse(Format_Printf("a branch leads into the operand at %lld", (long long)to));
            slot = &out_.state[size_t(n)];
            // Has to come before the slot is filled below, since the unreached mark is what tells
            // a first arrival from a later one.
            if (*slot == VM_NODE_UNREACHED) work_.push_back(n);
        }
        // A loop whose body leaves one cell more than it found is refused here: its back edge
        // brings another node than the first entry did.
        if (*slot == VM_NODE_UNREACHED) *slot = node;
        else if (*slot != node)
            Refuse(Format_Printf("paths reach offset %lld with different cells on the stack", (long long)to));
    }

    // ---- the cells ----

    int32_t Top() const { return out_.nodes[size_t(cur_)].type; }

    // Moves `cur_` to the node for the present stack with one more cell, reusing that node if it
    // exists. This sharing is what lets Flow compare whole stacks by index.
    void Push(int32_t type) {
        if (type == VM_TYPE_EXTRA) type = VM_TYPE_INT;
        const VMCellNode& below = out_.nodes[size_t(cur_)];
        // Both sums are taken before the push_back below, which may move the nodes and leave
        // `below` dangling.
        const int32_t depth = below.depth + 1, bytes = below.bytes + VM_SlotSize(type);
        if (depth > VM_MAX_CELLS) Refuse("the stack grows past its limit");
        // The parent fills the upper bits and the type the low eight: parent 3 with type number 5
        // gives 3 * 256 + 5 = 773.
        const uint64_t key = uint64_t(uint32_t(cur_)) << 8 | uint32_t(type);
        auto [it, added] = intern_.try_emplace(key, int32_t(out_.nodes.size()));
        if (added) out_.nodes.push_back({type, cur_, depth, bytes});
        if (bytes > out_.maxBytes) out_.maxBytes = bytes;
        cur_ = it->second;
    }

    // Pops one cell that must read as `want`.
    int32_t Pop(int32_t want, const char* what) {
        // A unit may not touch cells beneath its own frame, so the empty stack is refused before
        // Top reads its missing type.
        if (cur_ == VM_NODE_EMPTY) Refuse(Format_Printf("%s pops below the unit's frame", what));
        const int32_t type = Top();
        if (!Matches(type, want))
            Refuse(Format_Printf("%s expects a %s cell, the stack holds a %s cell", what, TypeName(want), TypeName(type)));
        cur_ = out_.nodes[size_t(cur_)].parent;
        // Returns the type the cell really had, which can differ from `want` when an int and a
        // bool stand in for each other.
        return type;
    }

    // The top cells that make up exactly `bytes` of the bytecode's bytes: their count and their
    // size on our stack. Each must suit `accepts`.
    std::pair<int32_t, int32_t> Cover(int32_t from, int32_t bytes, bool (*accepts)(int32_t), const char* what) const {
        // Walks down from `from` without changing `cur_`. Sixteen bytes over two doubles give 8,
        // then 0, so two cells; twelve bytes over the same two give 4, then -4, and the request is
        // refused for cutting a cell in half.
        int32_t cells = 0, slots = 0, node = from;
        while (bytes > 0) {
            if (node == VM_NODE_EMPTY) Refuse(Format_Printf("%s reaches below the unit's frame", what));
            const VMCellNode& cell = out_.nodes[size_t(node)];
            if (!accepts(cell.type)) Refuse(Format_Printf("%s cannot move a %s cell", what, TypeName(cell.type)));
            bytes -= VM_CellSize(cell.type);
            slots += VM_SlotSize(cell.type);
            ++cells;
            node = cell.parent;
        }
        if (bytes != 0) Refuse(Format_Printf("%s splits a cell", what));
        return {cells, slots};
    }
    // The types of the top `count` cells, topmost first.
    std::vector<int32_t> TopTypes(int32_t count) const {
        // Has no check for the bottom of the stack, so callers first let Cover prove that `count`
        // cells are there.
        std::vector<int32_t> types;
        for (int32_t node = cur_; int32_t(types.size()) < count; node = out_.nodes[size_t(node)].parent)
            types.push_back(out_.nodes[size_t(node)].type);
        return types;
    }
    void PushAll(const std::vector<int32_t>& topmostFirst) {
        // The list runs from the top down, so it is pushed backwards to restore the same order.
        for (auto it = topmostFirst.rbegin(); it != topmostFirst.rend(); ++it) Push(*it);
    }

    // ---- checks of operands ----

    void NeedOperand(uint32_t word, const char* what) {
        // Protects the callers' reads at `at + 4`: an operand that is present has already been
        // found by Split to lie inside the code.
        if (!VM_HasOperand(word) || VM_OperandSize(VM_Type1(word)) == 0) Refuse(Format_Printf("%s has no operand", what));
    }

    void CheckVariableId(int32_t id, bool userOnly) {
        // Ids from 100000 up are user variables and pass. Ids from 10000 to 99999 are refused
        // whatever the limits say, and lower ones must be below the builtin count, and are refused
        // outright where only user variables fit.
        if (id >= VARIABLE_USER) return;
        if (userOnly || id >= VARIABLE_BUILTIN_LIMIT || id >= limits_.builtinVariableCount)
            Refuse(Format_Printf("variable id %d is unknown", id));
    }

    void CheckScope(int32_t scope) {
        // The scopes from VM_SCOPE_ARGUMENT up to VM_SCOPE_MEMBER exist only while the object
        // model is on; other scopes pass unchecked.
        if (scope <= VM_SCOPE_MEMBER && scope >= VM_SCOPE_ARGUMENT && !ObjectModel_IsOn())
            Refuse(Format_Printf("scope %d needs the script object model", scope));
    }

    // Member accesses carry their object value, and by key the key beneath it.
    void MemberOperands(int32_t scope) {
        if (scope == VM_SCOPE_MEMBER || scope == VM_SCOPE_MEMBER_KEY) Pop(VM_TYPE_VARIABLE, "the member's object");
        if (scope == VM_SCOPE_MEMBER_KEY) Pop(VM_TYPE_VARIABLE, "the member's key");
    }

    // The scope the word names; SCOPE_FROM_STACK when the instance cell carries it.
    static int32_t WordScope(uint32_t word, uint32_t ref) {
        if (!(ref & VM_REF_INSTANCE_IN_WORD)) return SCOPE_FROM_STACK;
        // An instance id is stored less 100000 to fit the word: a low half of 5 with
        // VM_REF_INSTANCE_ID set names instance 100005.
        return VM_Low16(word) + ((ref & VM_REF_INSTANCE_ID) ? VARIABLE_USER : 0);
    }

    // The cells of a variable access that lie above (push) or beside (pop) the value.
    void AccessOperands(uint32_t word, uint32_t ref) {
        // The order of the pops is the order of the cells from the top: array index, then the
        // instance or the member's object, then the member's key.
        if (!(ref & VM_REF_NO_INDEX)) Pop(VM_TYPE_INT, "the array index");
        const int32_t scope = WordScope(word, ref);
        if (scope != SCOPE_FROM_STACK) {
            CheckScope(scope);
            MemberOperands(scope);
        } else {
            Pop(VM_TYPE_INT, "the instance");
        }
        const int32_t id = int32_t(ref & VM_REF_ID_MASK);
        // An argument access's id is its scope level and argument index; a scope from the stack
        // may turn out to be the argument scope while the model is on.
        const bool maybeArgument = scope == VM_SCOPE_ARGUMENT ||
                                   (scope == SCOPE_FROM_STACK && ObjectModel_IsOn() && id <= ARGUMENT_ID_MAX);
        // An argument access packs level and index into its id, so the variable limits would
        // wrongly refuse it; an id-less access has nothing to check. Locals must be user
        // variables.
        if (!maybeArgument && ref != VM_REF_IDLESS) CheckVariableId(id, scope == VM_SCOPE_LOCAL);
    }

    uint32_t Operand(int32_t at) const { return WordAt(at + 4); }

    // ---- instructions ----

    void Step(int32_t n) {
        const int32_t at = out_.offsets[size_t(n)];
        out_.errorOffset = at;
        cur_ = out_.state[size_t(n)];
        const uint32_t word = WordAt(at);
        const int32_t next = at + VM_InstructionSize(word);
        const int32_t op = VM_OpIndex(word);
        const int32_t t1 = VM_Type1(word), t2 = VM_Type2(word);
        switch (op) {
        case VM_OP_PUSH: StepPush(word, at); break;
        case VM_OP_PUSH_LOCAL:
        case VM_OP_PUSH_GLOBAL:
            if (t1 != VM_TYPE_VARIABLE) Refuse("push.l and push.g take a variable");
            NeedOperand(word, "push.l/push.g");
            CheckVariableId(int32_t(Operand(at) & VM_REF_ID_MASK), true);
            Push(VM_TYPE_VARIABLE);
            break;
        case VM_OP_PUSH_BUILTIN:
            if (t1 != VM_TYPE_VARIABLE) Refuse("push.b takes a variable");
            NeedOperand(word, "push.b");
            if (int32_t(Operand(at) & VM_REF_ID_MASK) >= limits_.builtinVariableCount)
                Refuse(Format_Printf("builtin variable %d is unknown", int32_t(Operand(at) & VM_REF_ID_MASK)));
            Push(VM_TYPE_VARIABLE);
            break;
        case VM_OP_PUSH_IMMEDIATE: Push(VM_TYPE_INT); break;
        case VM_OP_POP: StepPop(word, at, n); break;
        case VM_OP_DUP: StepDup(word, n); break;
        case VM_OP_CONV: StepConv(word); break;
        case VM_OP_NEG:
        case VM_OP_NOT: StepUnary(word); break;
        case VM_OP_SET:
            // The cells are read as the word's types say.
            if (!IsOperandType(t1) || !IsOperandType(t2)) Refuse("set cannot take these types");
            Pop(t1, "set's right operand");
            Pop(t2, "set's left operand");
            Push(VM_TYPE_BOOL);
            break;
        case VM_OP_BRANCH:
            // The distance counts words from the branch itself, not from the next instruction: at
            // offset 16, -3 words lead to 16 - 12 = 4.
            Flow(int64_t(at) + 4 * int64_t(VM_BranchWords(word)), cur_);
            return;
        case VM_OP_BRANCH_TRUE:
        case VM_OP_BRANCH_FALSE:
            Pop(VM_TYPE_INT, "a conditional branch");
            Flow(int64_t(at) + 4 * int64_t(VM_BranchWords(word)), cur_);
            break;
        case VM_OP_CALL: StepCall(word, at, n); break;
        case VM_OP_PUSH_ENV:
            if (word & VM_WITH_OBJECT) Pop(VM_TYPE_VARIABLE, "pushenv");
            else Pop(VM_TYPE_INT, "pushenv");
            // The marker is pushed before both paths split, so the popenv finds it whether the
            // loop runs or is skipped.
            Push(VM_TYPE_WITH);
            Flow(int64_t(at) + 4 * int64_t(VM_BranchWords(word)), cur_);  // no target: on to the popenv
            break;
        case VM_OP_POP_ENV:
            if (cur_ == VM_NODE_EMPTY || Top() != VM_TYPE_WITH) Refuse("popenv has no with-loop to end");
            // Flows back while the marker is still on the stack, as the loop's body expects it;
            // only the way out goes on without it. The body must therefore leave the stack as it
            // found it.
            if (!VM_IsWithBreakOut(word)) Flow(int64_t(at) + 4 * int64_t(VM_BranchWords(word)), cur_);  // the next pass
            Pop(VM_TYPE_WITH, "popenv");
            break;
        case VM_OP_RET:
            if (t2 != 0 || !(IsCellType(t1) || t1 == VM_TYPE_EXTRA))
                Refuse(Format_Printf("ret cannot return type %02x", (word >> 16) & 0xFF));
            // The extra type has no cell behind it, so such a ret pops nothing.
            if (t1 != VM_TYPE_EXTRA) Pop(t1, "ret");
            out_.aux[size_t(n)] = cur_;  // what the unit leaves beneath its result
            return;
        case VM_OP_EXIT: return;
        case VM_OP_POPZ:
        case VM_OP_BREAK:
            // Popz and the break words share this case and are told apart by the size of the whole
            // word.
            if (word >= VM_BREAK_WORDS) {
                StepBreak(word);
            } else if (IsCellType(t1)) {
                Pop(t1, "popz");
            }
            break;
        default: StepBinary(word, op, t1, t2); break;
        }
        Flow(next, cur_);
    }

    void StepPush(uint32_t word, int32_t at) {
        const int32_t t1 = VM_Type1(word);
        switch (t1) {
        case VM_TYPE_EXTRA: Push(VM_TYPE_INT); return;
        case VM_TYPE_STRING: {
            NeedOperand(word, "push.s");
            const uint32_t index = Operand(at);
            // The comparison is unsigned, so an index with its top bit set counts as huge and is
            // refused.
            if (index >= uint32_t(limits_.stringCount)) Refuse(Format_Printf("string %u is not in the string table", index));
            Push(t1);
            return;
        }
        case VM_TYPE_VARIABLE:
            // The access's index and instance are popped before the value is pushed, so the value
            // takes their place.
            AccessOperands(word, VariableReference(word, at, "pushv"));
            Push(VM_TYPE_VARIABLE);
            return;
        default:
            if (!IsRaw(t1)) Refuse(Format_Printf("push cannot take type %s", TypeName(t1)));
            NeedOperand(word, "push");
            Push(t1);
        }
    }

    void StepPop(uint32_t word, int32_t at, int32_t n) {
        const int32_t t1 = VM_Type1(word), t2 = VM_Type2(word);
        if (t1 == VM_TYPE_EXTRA) return StepShuffle(word, n);
        if (t1 != VM_TYPE_INT && t1 != VM_TYPE_VARIABLE) Refuse(Format_Printf("pop cannot take type %s", TypeName(t1)));
        const uint32_t ref = VariableReference(word, at, "popv");
        if (t1 == VM_TYPE_VARIABLE && (t2 == VM_TYPE_DELETE || t2 == VM_TYPE_DECLARE)) return StepDelete(word, ref);
        if (!IsOperandType(t2)) Refuse(Format_Printf("pop cannot assign type %s", TypeName(t2)));
        // With an int destination type the value lies on top of the access's cells; with a
        // variable type, two lines down, it lies beneath them. Swapping the two would read the
        // index as the value.
        if (t1 == VM_TYPE_INT) Pop(t2, "pop's value");
        AccessOperands(word, ref);
        if (t1 == VM_TYPE_VARIABLE) Pop(t2, "pop's value");
    }

    // A variable access's reference: its operand, or for the forms without one the id-less
    // access, which only the scopes that need no id can be.
    uint32_t VariableReference(uint32_t word, int32_t at, const char* idless) {
        if (VM_HasOperand(word)) return Operand(at);
        const int32_t scope = VM_Low16(word);
        if (scope != VM_SCOPE_MEMBER_KEY && scope != VM_SCOPE_NOTHING)
            Refuse(Format_Printf("%s cannot take scope %d, which needs a variable id", idless, scope));
        return VM_REF_IDLESS;
    }

    // Delete and declare take no value; a delete leaves its answer, a value. Only locals and the
    // model's scopes can be deleted.
    void StepDelete(uint32_t word, uint32_t ref) {
        const int32_t scope = WordScope(word, ref);
        const bool deletable = scope == SCOPE_FROM_STACK || scope == VM_SCOPE_LOCAL ||
                               (scope <= VM_SCOPE_MEMBER && scope >= VM_SCOPE_ARGUMENT);
        const bool isDelete = VM_Type2(word) == VM_TYPE_DELETE;
        if (isDelete && !deletable) Refuse(Format_Printf("delete cannot take scope %d", scope));
        AccessOperands(word, ref);
        if (isDelete) Push(VM_TYPE_VARIABLE);
    }

    // pop.e: the top cell goes beneath the next m bytes, then k bytes are dropped.
    void StepShuffle(uint32_t word, int32_t n) {
        const int32_t t2 = VM_Type2(word);
        // Both counts are signed bytes in units of four: a low byte of 4 moves the top cell
        // beneath 16 bytes, one variable. A stack of int over variable then becomes variable over
        // int.
        const int32_t m = 4 * int32_t(int8_t(word & 0xFF)), k = 4 * int32_t(int8_t((word >> 8) & 0xFF));
        if (!IsCellType(t2) || m < 0 || k < 0) Refuse("the stack shuffle is malformed");
        if (cur_ == VM_NODE_EMPTY || !Matches(Top(), t2) || VM_CellSize(Top()) != VM_CellSize(t2))
            Refuse("the stack shuffle's top cell is not of its type");
        const int32_t top = Top();
        const int32_t beneath = out_.nodes[size_t(cur_)].parent;
        const auto [movedCells, movedBytes] = Cover(beneath, m, IsCellType, "the stack shuffle");
        cur_ = beneath;
        // The types must be noted before the cells are popped, since `cur_` is all that leads to
        // them.
        std::vector<int32_t> moved = TopTypes(movedCells);
        for (int32_t i = 0; i < movedCells; ++i) cur_ = out_.nodes[size_t(cur_)].parent;
        Push(top);
        PushAll(moved);
        // The drop is taken from the top of the rearranged stack, and only raw cells may go this
        // way, not values or strings.
        const auto [droppedCells, droppedBytes] = Cover(cur_, k, IsRaw, "the stack shuffle's drop");
        for (int32_t i = 0; i < droppedCells; ++i) cur_ = out_.nodes[size_t(cur_)].parent;
        if (movedBytes > 0xFFFF || droppedBytes > 0xFFFF) Refuse("the stack shuffle moves too much");
        // Records the sizes on our stack, not the bytecode's, after both were found to fit 16
        // bits.
        out_.aux[size_t(n)] = VM_ShuffleAux(movedBytes, droppedBytes);
    }

    void StepDup(uint32_t word, int32_t n) {
        const int32_t t1 = VM_Type1(word);
        // A non-zero second byte marks the swap form, whose low byte holds two counts: 0x21 swaps
        // the top 2 variables with the 1 below, so 48 bytes must be variables. Trading variables
        // for variables leaves the types alone, so `cur_` stays as it is.
        if ((word >> 8) & 0xFF) {
            if ((word & 0x00FF0000) != 0x00050000) Refuse("dup's swap form takes only whole variables");
            const int32_t top = (word >> 4) & 0xF, below = word & 0xF;
            Cover(cur_, 16 * (top + below), IsVariable, "dup's swap");
            return;
        }
        if (!IsCellType(t1)) Refuse(Format_Printf("dup cannot take type %s", TypeName(t1)));
        // The low byte is one less than the count: a dup of int with 1 copies 8 bytes, which may
        // be two ints or a single double. The cells found are copied as they are, and their number
        // goes to `aux`.
        const int32_t bytes = (int32_t(word & 0xFF) + 1) * VM_CellSize(t1);
        bool (*accepts)(int32_t) = t1 == VM_TYPE_VARIABLE ? IsVariable : t1 == VM_TYPE_STRING ? IsString : IsRaw;
        const int32_t cells = Cover(cur_, bytes, accepts, "dup").first;
        PushAll(TopTypes(cells));
        out_.aux[size_t(n)] = cells;
    }

    void StepConv(uint32_t word) {
        const int32_t t1 = VM_Type1(word), t2 = VM_Type2(word);
        if (!IsCellType(t1)) Refuse(Format_Printf("conv cannot take type %s", TypeName(t1)));
        Pop(t1, "conv");
        // These two flags settle the result by themselves, so the word's second type is not looked
        // at.
        if (word & 0x100) return Push(VM_TYPE_BOOL);
        if (word & 0x200) return Push(VM_TYPE_VARIABLE);
        if (!IsCellType(t2) || (t1 == VM_TYPE_VARIABLE && t2 == VM_TYPE_VARIABLE))
            Refuse(Format_Printf("conv cannot turn %s into %s", TypeName(t1), TypeName(t2)));
        Push(t2);
    }

    void StepUnary(uint32_t word) {
        const int32_t op = VM_OpIndex(word), t1 = VM_Type1(word), mode = int32_t((word >> 8) & 0xF);
        if (!IsCellType(t1)) Refuse("neg and not take a cell");
        Pop(t1, op == VM_OP_NEG ? "neg" : "not");
        if (op == VM_OP_NOT && mode == 1) return Push(VM_TYPE_BOOL);
        // Mode 1 gives a bool for not but a value for neg, mode 2 gives a value for both, and
        // other modes keep the operand's type.
        Push(mode == 1 || mode == 2 ? VM_TYPE_VARIABLE : t1);
    }

    void StepBinary(uint32_t word, int32_t op, int32_t t1, int32_t t2) {
        Pop(t1, "an operator's right operand");
        Pop(t2, "an operator's left operand");
        if (!IsOperandType(t1) || !IsOperandType(t2)) Refuse("an operator cannot take these types");
        if (VM_ModelSemantics(word)) return Push(VM_TYPE_VARIABLE);
        // The word's first type belongs to the right operand, which is on top, so the types are
        // passed in reverse to put the left one first.
        const int32_t result = VM_BinaryResultType(op, t2, t1);
        if (result < 0) Refuse(Format_Printf("the operator cannot combine %s with %s", TypeName(t2), TypeName(t1)));
        Push(result);
    }

    // The integer constant the `k`th value before instruction `n` was pushed as, conversions
    // skipped (k = 0: the topmost).
    int32_t ConstantBefore(int32_t n, int32_t k) const {
        // Goes back through the instructions in code order, not through the stack. For push 40,
        // conv, push 96, conv, call, `k` = 0 gives 96 and `k` = 1 gives 40; anything else in
        // between ends the search with a refusal.
        for (int32_t i = n - 1; i >= 0; --i) {
            const int32_t at = out_.offsets[size_t(i)];
            const uint32_t word = WordAt(at);
            const int32_t op = VM_OpIndex(word);
            if (op == VM_OP_CONV) continue;
            const bool immediate =
                op == VM_OP_PUSH_IMMEDIATE || (op == VM_OP_PUSH && VM_Type1(word) == VM_TYPE_EXTRA);
            const bool pushed = op == VM_OP_PUSH && VM_Type1(word) == VM_TYPE_INT && VM_HasOperand(word);
            if (!immediate && !pushed) break;
            if (k-- == 0) return immediate ? VM_Low16(word) : int32_t(Operand(at));
        }
        Refuse("a try hook's offsets are not integer constants");
    }

    // A handler resumes with the cells that lay beneath the hook's two arguments, the exception
    // value on top: a try inside a with-loop's body keeps its loop.
    void FlowToHandlers(int32_t n) {
        // The caller still has to pop the arguments itself, so the stack is put back after the
        // handler's stack is built. That stack is the same node the call leaves on its normal
        // path.
        const int32_t saved = cur_;
        Pop(VM_TYPE_VARIABLE, "a try hook's argument");
        Pop(VM_TYPE_VARIABLE, "a try hook's argument");
        Push(VM_TYPE_VARIABLE);
        const int32_t handlerState = cur_;
        cur_ = saved;
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t offset = ConstantBefore(n, k);
            // An offset of -1 stands for a handler that is absent.
            if (offset == -1) continue;
            // Flow would accept the code's end as a target, but a handler needs an instruction to
            // resume at.
            if (offset == size_) Refuse("a try hook's handler lies at the code's end");
            Flow(offset, handlerState);
            out_.handlers.push_back(offset);
        }
    }

    void StepCall(uint32_t word, int32_t at, int32_t n) {
        if (VM_Type1(word) == VM_TYPE_VARIABLE && ObjectModel_IsOn()) return StepCallValue(word);
        if (VM_Type1(word) != VM_TYPE_INT) Refuse("calls through a function value need the script object model");
        NeedOperand(word, "call");
        const int32_t id = int32_t(Operand(at));
        const int32_t count = int32_t(word & 0xFFFF);
        if (id < 0) Refuse(Format_Printf("function id %d is unknown", id));
        if (id < VM_FUNCTION_SCRIPT) CheckBuiltinCount(id, count);
        if (id == VM_FUNCTION_SCRIPT_EXECUTE && count < 1) Refuse("script_execute needs the script's index");
        // Must come before the arguments are popped, since FlowToHandlers takes them off the stack
        // itself.
        if (id == limits_.tryHookId && count == 2) FlowToHandlers(n);
        // Arguments must already be values: an int that was pushed but not converted is refused
        // here.
        for (int32_t i = 0; i < count; ++i) Pop(VM_TYPE_VARIABLE, "a call's argument");
        Push(VM_TYPE_VARIABLE);
    }

    void CheckBuiltinCount(int32_t id, int32_t count) const {
        if (size_t(id) >= limits_.builtins.size()) Refuse(Format_Printf("builtin %d is unknown", id));
        const VMBuiltinArgs& builtin = limits_.builtins[size_t(id)];
        if (Code_TakesCount(builtin.takes, count)) return;
        Refuse(Format_Printf("builtin %d (%s) takes %s, the call gives %d", id, builtin.name,
                             CountsText(builtin.takes).c_str(), count));
    }

    // "1 argument", "1 or 2 arguments", "4 to 10 arguments", "at least 1 argument".
    static std::string CountsText(const BuiltinTakes& takes) {
        const int32_t least = takes.least, most = takes.most;
        if (most == BUILTIN_ARGS_ANY) return Format_Printf("at least %d argument%s", least, least == 1 ? "" : "s");
        if (most == least) return Format_Printf("%d argument%s", least, least == 1 ? "" : "s");
        return Format_Printf(most == least + 1 ? "%d or %d arguments" : "%d to %d arguments", least, most);
    }

    // callv: the function value, the this value, then the arguments.
    void StepCallValue(uint32_t word) {
        Pop(VM_TYPE_VARIABLE, "a callv's function value");
        Pop(VM_TYPE_VARIABLE, "a callv's this value");
        for (int32_t i = 0; i < int32_t(word & 0xFFFF); ++i) Pop(VM_TYPE_VARIABLE, "a call's argument");
        Push(VM_TYPE_VARIABLE);
    }

    void StepBreak(uint32_t word) {
        const uint32_t kind = word & 0xFFFF;
        if (kind == 0) Refuse("a breakpoint word in the image's code");
        // Other kinds leave the stack untouched and go on to the next instruction.
        if (kind != VM_BREAK_INDEX_CHECK) return;
        Pop(VM_TYPE_INT, "the array index check");
        // The index stays on the stack for the access that follows; a bool cell comes out as an
        // int.
        Push(VM_TYPE_INT);
    }

    static constexpr int32_t VARIABLE_USER = 100000;
    static constexpr int32_t VARIABLE_BUILTIN_LIMIT = 10000;
    // Not a scope code: the access's scope is the instance cell's.
    static constexpr int32_t SCOPE_FROM_STACK = INT32_MIN;
    // An argument access's id: 8 bits of level, 8 of index.
    static constexpr int32_t ARGUMENT_ID_MAX = 0xFFFF;

    // Borrowed, so the code must stay in place while the verifier runs.
    const uint8_t* code_;
    int32_t size_;
    int32_t start_;
    VMVerifyLimits limits_;
    VMVerified out_;
    // Finds the node for a parent and type pair. Nodes are never removed, so an index stays valid
    // for the whole walk.
    std::unordered_map<uint64_t, int32_t> intern_;
    std::vector<int32_t> indexAt_;  // per word: the instruction that starts there, or -1
    // Instructions whose stack is known but which have not been stepped yet.
    std::vector<int32_t> work_;
    // The stack as it stands within the current step; Step loads it from the instruction's
    // recorded state.
    int32_t cur_ = VM_NODE_EMPTY;
};

}  // namespace

// Sizes as the bytecode counts them, which is what dup and the shuffle state their amounts in;
// sizes on our stack come from VM_SlotSize. Types without a cell give 0.
int32_t VM_CellSize(int32_t dataType) {
    switch (dataType & 15) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG: return 8;
    case VM_TYPE_VARIABLE: return 16;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
    case VM_TYPE_STRING: return 4;
    default: return 0;
    }
}

// The walk over the boundaries and the step to the next instruction both use this, so they cannot
// disagree on where an instruction ends.
int32_t VM_InstructionSize(uint32_t word) { return 4 + (VM_HasOperand(word) ? VM_OperandSize(VM_Type1(word)) : 0); }

// Gives the type an operator leaves, or -1 if it cannot combine the two. A variable on either side
// makes the result a variable, whatever the other side is.
int32_t VM_BinaryResultType(int32_t op, int32_t left, int32_t right) {
    if (left == VM_TYPE_VARIABLE || right == VM_TYPE_VARIABLE) return VM_TYPE_VARIABLE;
    if (IsNumeric(left) && IsNumeric(right)) {
        // A double wins over the integers, and a long over an int: int with long gives long, and
        // only int with int stays int.
        if (left == VM_TYPE_DOUBLE || right == VM_TYPE_DOUBLE) return VM_TYPE_DOUBLE;
        return left == VM_TYPE_INT && right == VM_TYPE_INT ? VM_TYPE_INT : VM_TYPE_LONG;
    }
    const bool bothBool = left == VM_TYPE_BOOL && right == VM_TYPE_BOOL;
    switch (op) {
    case VM_OP_ADD: return left == VM_TYPE_STRING && right == VM_TYPE_STRING ? VM_TYPE_STRING : -1;
    case VM_OP_MUL:
        // The repeat count must be on the left and be a double or an int; a string on the left or
        // a long count gives -1.
        return right == VM_TYPE_STRING && (left == VM_TYPE_DOUBLE || left == VM_TYPE_INT) ? VM_TYPE_STRING : -1;
    case VM_OP_AND:
    case VM_OP_OR:
        if (bothBool) return VM_TYPE_INT;
        return (left == VM_TYPE_DOUBLE && right == VM_TYPE_BOOL) || (left == VM_TYPE_BOOL && right == VM_TYPE_DOUBLE)
                   ? VM_TYPE_DOUBLE
                   : -1;
    case VM_OP_XOR: return bothBool ? VM_TYPE_INT : -1;
    default: return -1;
    }
}

VMVerified VM_Verify(const uint8_t* code, int32_t size, int32_t start, const VMVerifyLimits& limits) {
    return Verifier(code, size, start, limits).Run();
}
