// The script object model's hot paths beside Lua 5.4's: a property read and write on an object of
// ten properties, a read found three prototypes up, and calls through function values. Each
// iteration makes kOps operations, so the items rate is operations per second; the Lua batches
// are Lua loops, so they include Lua's own loop instructions. Medians of five runs; the last line
// gives each model figure over Lua's. The array figures work on 100,000 numbers per iteration:
// appending them, reading them by index, and sorting them with a comparison function, both the
// bare partition and Array.prototype.sort; and map, filter and join over them. The enumeration
// figure lists the names of an object of 1,000 properties as a for-in loop does.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "Bench_Lua.h"
#include "Bench_Model.h"
#include "Bench_Report.h"
#include "core/Object_Base.h"
#include "core/Object_VariableList.h"
#include "script/JS_Array.h"
#include "script/JS_ArrayMethods.h"
#include "script/JS_Object.h"
#include "script/JS_PropertyIterator.h"
#include "script/JS_Standard.h"
#include "script/JS_Function.h"
#include "script/JS_Global.h"
#include "script/JS_String.h"

namespace {

// Serves both as the operations per iteration and as the property count of BM_ModelForIn.
// BM_LuaPairs writes the same count out as 0 to 999 in its chunk, so a change here must be made
// there too.
constexpr int32_t kOps = 1000;
// The Lua chunks that fill their table in advance spell this number out as 100000. With a larger
// value here alone, their loops up to n would run past the filled part and do arithmetic on nil.
// Scrambled also needs it to share no factor with 7919, or some numbers would repeat and others be
// missing.
constexpr int32_t kElements = 100000;

// Gives p0 to p9 the values 0 to 9, the same names and values as the Lua tables this object is
// measured against.
QxObjectBase* TenProperties() {
    QxObjectBase* object = JS_NewObject();
    for (int32_t k = 0; k < 10; ++k)
        JS_PutValue(object, ("p" + std::to_string(k)).c_str(), ScriptValue::FromReal(k), JS_FLAGS_ALL);
    return object;
}

// Reads args[0].real without looking at its kind or at the argument count, so it may be called
// only with a number first. As a map callback it gets the element there, and the arguments after
// it are ignored. Keeping it out of line leaves a real call to be timed.
__attribute__((noinline)) void AddOne(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result.kind = VALUE_REAL;
    result.real = args[0].real + 1;
}

// One operation here is a read and a write together, as in the Lua loop. Both properties exist
// before the loop starts, so the write replaces a value and the object does not grow while it is
// timed.
void BM_ModelGetPut(benchmark::State& state) {
    // The benchmark does not take its model down afterwards: the next StartModel clears what is
    // left, and StopModel in main does so after the last one.
    StartModel();
    QxObjectBase* object = TenProperties();
    ScriptValue read = ScriptValue::OfKind(VALUE_UNDEFINED);
    for (auto _ : state) {
        for (int32_t k = 0; k < kOps; ++k) {
            JS_GetValue(object, read, "p5");
            JS_PutValue(object, "p7", ScriptValue::FromReal(k), JS_FLAGS_ALL);
            benchmark::DoNotOptimize(read.real);
        }
    }
    state.SetItemsProcessed(state.iterations() * kOps);
}

void BM_ModelPrototypeLookup(benchmark::State& state) {
    StartModel();
    QxObjectBase* top = TenProperties();
    QxObjectBase* middle = JS_NewObject();
    QxObjectBase* lower = JS_NewObject();
    QxObjectBase* object = JS_NewObject();
    // The chain runs object, lower, middle, top, and only top has p3. Each read therefore misses
    // on three objects before it finds the value 3 on the fourth.
    JS_SetPrototype(middle, top);
    JS_SetPrototype(lower, middle);
    JS_SetPrototype(object, lower);
    ScriptValue read = ScriptValue::OfKind(VALUE_UNDEFINED);
    for (auto _ : state) {
        for (int32_t k = 0; k < kOps; ++k) {
            JS_GetValue(object, read, "p3");
            benchmark::DoNotOptimize(read.real);
        }
    }
    state.SetItemsProcessed(state.iterations() * kOps);
}

void BM_ModelCallValue(benchmark::State& state) {
    StartModel();
    QxObjectBase* function = JS_NewObject();
    // A native function is an ordinary object with its C++ routine stored under this name. The
    // cast removes the routine's type, so the compiler will not notice a routine whose parameters
    // differ from what the caller passes.
    function->AddPointerProperty("[[Call_Cpp]]", reinterpret_cast<void*>(&AddOne), 0);
    const ScriptValue value = JS_ObjectValue(function);
    ScriptValue arg = ScriptValue::FromReal(0);
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    for (auto _ : state) {
        for (int32_t k = 0; k < kOps; ++k) {
            // Only the number changes and the kind stays real, so one argument value serves all
            // calls. The results run from 1 to 1,000.
            arg.real = k;
            JS_CallValue(nullptr, result, value, 1, &arg);
            benchmark::DoNotOptimize(result.real);
        }
    }
    state.SetItemsProcessed(state.iterations() * kOps);
}

// JS_NewArrayObject hands the array over inside a script value. The callers work with the bare
// object, from which they get the element storage or make a value of their own.
QxObjectBase* NewArray() {
    ScriptValue array = ScriptValue::OfKind(VALUE_UNDEFINED);
    JS_NewArrayObject(array, 0);
    return array.obj;
}

// The numbers 0..n-1 in a scrambled order.
double Scrambled(int32_t k) { return double((int64_t(k) * 7919) % kElements); }

void BM_ModelArrayPush(benchmark::State& state) {
    StartModel();
    for (auto _ : state) {
        // Each iteration starts from an empty array, so the cost of making it and of growing it to
        // full size is part of the figure. The Lua batch likewise begins with a new table.
        QxObjectBase* storage = JS_ElementStorage(NewArray());
        // The slot count is one past the last element, so storing at that index appends: index 0
        // in the empty array, then 1, and so on up to 99,999. It has to be read again for each
        // store.
        for (int32_t k = 0; k < kElements; ++k) JS_ArrayStoreElement(storage, storage->m_slotCount, ScriptValue::FromReal(k));
        benchmark::DoNotOptimize(storage->m_slotCount);
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_ModelArrayRead(benchmark::State& state) {
    StartModel();
    QxObjectBase* array = NewArray();
    for (int32_t k = 0; k < kElements; ++k) JS_ArrayStoreElement(JS_ElementStorage(array), k, ScriptValue::FromReal(k));
    const ScriptValue value = JS_ObjectValue(array);
    ScriptValue read = ScriptValue::OfKind(VALUE_UNDEFINED);
    for (auto _ : state) {
        double sum = 0;
        for (int32_t k = 0; k < kElements; ++k) {
            // The index goes in as a script number, so the figure covers the whole access from
            // script values and not just a slot read. Adding up the results makes each read count;
            // the sum, 4,999,950,000, is exact in a double.
            JS_ArrayObjectAccess(value, ScriptValue::FromReal(k), read);
            sum += read.real;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}

// The sign of the difference gives the order: for 3 and 7 the result is -4, so 3 goes first, and
// equal numbers give 0.
__attribute__((noinline)) void Ascending(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result.kind = VALUE_REAL;
    result.real = args[0].real - args[1].real;
}

void BM_ModelArraySort(benchmark::State& state) {
    StartModel();
    QxObjectBase* compare = JS_NewObject();
    compare->AddPointerProperty("[[Call_Cpp]]", reinterpret_cast<void*>(&Ascending), 0);
    const ScriptValue comparefn = JS_ObjectValue(compare);
    // The values sit in a plain vector with no array object around it, so this times the partition
    // and the comparison calls alone. BM_ModelArraySortMethod measures the way through the array
    // method.
    std::vector<ScriptValue> values(kElements);
    for (auto _ : state) {
        // Sorting leaves the vector in order, so it is filled again each time; otherwise later
        // iterations would sort sorted input. The clock stands still meanwhile. Scrambled gives 0
        // for k = 0, 7,919 for k = 1 and, after wrapping round, 2,947 for k = 13.
        state.PauseTiming();
        for (int32_t k = 0; k < kElements; ++k) values[size_t(k)] = ScriptValue::FromReal(Scrambled(k));
        state.ResumeTiming();
        // The bounds are the first and the last index, 0 and 99,999, not a start and a count.
        JS_SortRange(values.data(), 0, kElements - 1, comparefn, JS_SortCompareWithFunction);
        benchmark::DoNotOptimize(values[0].real);
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}

QxObjectBase* FilledArray(bool scrambled) {
    QxObjectBase* array = NewArray();
    for (int32_t k = 0; k < kElements; ++k)
        JS_ArrayStoreElement(JS_ElementStorage(array), k, ScriptValue::FromReal(scrambled ? Scrambled(k) : k));
    return array;
}

// A boolean value keeps its truth in the real field as 1 or 0. The number is turned into an
// integer for the bit test, so 6 gives 1 and 7 gives 0.
__attribute__((noinline)) void IsEven(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result.kind = VALUE_BOOL;
    result.real = (int64_t(args[0].real) & 1) == 0 ? 1 : 0;
}

// Taking the routine as a BuiltinRoutine lets the compiler check its parameters before the cast
// drops the type. Call it after StartModel, which clears the objects made before it.
ScriptValue NativeFunction(BuiltinRoutine routine) {
    QxObjectBase* function = JS_NewObject();
    function->AddPointerProperty("[[Call_Cpp]]", reinterpret_cast<void*>(routine), 0);
    return JS_ObjectValue(function);
}

// One array method over 100,000 numbers per iteration.
void ArrayMethod(benchmark::State& state, BuiltinRoutine method, ScriptValue* args, int32_t argc, bool scrambled) {
    // The array is built once, outside the timed loop. Map, filter and join only read it and can
    // have it again as it is; sort changes it in place and needs the refill below.
    QxObjectBase* array = FilledArray(scrambled);
    for (auto _ : state) {
        if (scrambled) {
            state.PauseTiming();
            // Writing the number alone is enough, because the sort only reorders slots that all
            // hold reals already. Without the refill, each iteration after the first would sort a
            // sorted array.
            for (int32_t k = 0; k < kElements; ++k) JS_ElementStorage(array)->m_slots[k].real = Scrambled(k);
            state.ResumeTiming();
        }
        ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
        // The method is called straight as a C++ routine with the array as its this object, so
        // finding it by name on the array is not part of the figure. The callback is still called
        // through its function object.
        method(result, JS_AsInstance(array), nullptr, argc, args);
        benchmark::DoNotOptimize(result.i64);
        // The result is a new array or string for map, filter and join. It is let go within the
        // loop, so the release counts towards the time.
        result.FreePayload();
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_ModelArrayMap(benchmark::State& state) {
    StartModel();
    // The function object is made after StartModel because starting the model clears earlier
    // objects. The value stays on the stack for the whole run, as ArrayMethod takes only a pointer
    // to it.
    ScriptValue f = NativeFunction(AddOne);
    ArrayMethod(state, JS_Array_Map, &f, 1, false);
}

void BM_ModelArrayFilter(benchmark::State& state) {
    StartModel();
    ScriptValue f = NativeFunction(IsEven);
    ArrayMethod(state, JS_Array_Filter, &f, 1, false);
}

void BM_ModelArrayJoin(benchmark::State& state) {
    StartModel();
    // With no argument, join puts a comma between the elements, the separator that the Lua batch
    // passes to table.concat.
    ArrayMethod(state, JS_Array_Join, nullptr, 0, false);
}

void BM_ModelArraySortMethod(benchmark::State& state) {
    StartModel();
    ScriptValue f = NativeFunction(Ascending);
    // The last argument asks for the scrambled order and for the untimed refill before each sort.
    ArrayMethod(state, JS_Array_Sort, &f, 1, true);
}

void BM_ModelForIn(benchmark::State& state) {
    StartModel();
    QxObjectBase* object = JS_NewObject();
    // The object gets kOps properties, so one pass over it yields kOps names and an item in the
    // rate is one name.
    for (int32_t k = 0; k < kOps; ++k)
        JS_PutValue(object, ("p" + std::to_string(k)).c_str(), ScriptValue::FromReal(k), JS_FLAGS_ALL);
    ScriptValue name = ScriptValue::OfKind(VALUE_UNDEFINED);
    for (auto _ : state) {
        PropertyIterator it;
        it.Init(object, PropertyIterator::MASK_ENUMERABLE);
        // A for-in loop also lists enumerable names inherited from prototypes, so the walk has to
        // go up the chain. This is set before the first Next.
        it.walkPrototypes = true;
        int32_t count = 0;
        while (it.Next(name)) ++count;
        benchmark::DoNotOptimize(count);
    }
    // One value receives the names of all passes, so whatever it still holds is released once,
    // after the loop.
    name.FreePayload();
    state.SetItemsProcessed(state.iterations() * kOps);
}

// Runs the chunk, whose global `batch(n)` is then timed with n operations.
void LuaBatch(benchmark::State& state, const char* chunk, int32_t n = kOps) { Bench_LuaBatch(state, chunk, n); }

void BM_LuaGetPut(benchmark::State& state) {
    // The table is a local outside batch, so making it is not timed and the loop reaches it
    // without a global lookup.
    LuaBatch(state,
             "local t = {p0=0,p1=1,p2=2,p3=3,p4=4,p5=5,p6=6,p7=7,p8=8,p9=9}\n"
             "function batch(n) local r = 0 for k = 1, n do r = t.p5 t.p7 = k end return r end");
}

void BM_LuaPrototypeLookup(benchmark::State& state) {
    // setmetatable returns its first argument, so each line gives an empty table that falls back
    // on the one before. Reading o.p3 misses in o, lower and middle and finds 3 in top, the same
    // depth as in the model.
    LuaBatch(state,
             "local top = {p0=0,p1=1,p2=2,p3=3,p4=4,p5=5,p6=6,p7=7,p8=8,p9=9}\n"
             "local middle = setmetatable({}, {__index = top})\n"
             "local lower = setmetatable({}, {__index = middle})\n"
             "local o = setmetatable({}, {__index = lower})\n"
             "function batch(n) local r = 0 for k = 1, n do r = o.p3 end return r end");
}

void BM_LuaClosureCall(benchmark::State& state) {
    // The function is called through a local variable, so no global name lookup is added to the
    // call.
    LuaBatch(state,
             "local function addOne(x) return x + 1 end\n"
             "local f = addOne\n"
             "function batch(n) local r = 0 for k = 1, n do r = f(k) end return r end");
}

// ---- strings: one sentence of 45 words, kOps method calls per iteration ----

const char* const kSentence =
    "the quick brown fox jumps over the lazy dog while five wizards box quickly and the jay "
    "flies past a sphinx of black quartz to judge my vow as the fox naps under the old oak "
    "tree by the river where ducks swim and frogs sing all night long";

// The model with its standard objects, and a String object of the sentence.
ScriptValue SentenceObject() {
    // The model is started first because its reset would drop a global object made earlier. The
    // caller must release the returned object and clear GlobalVariableObject when it is done.
    StartModel();
    GlobalVariableObject = QxObjectBase_Create(4, VALUE_UNSET, true);
    JS_InitBuiltinObjects();
    ScriptValue text = ScriptValue::OfKind(VALUE_UNDEFINED);
    text.InitString(kSentence);
    ScriptValue object = ScriptValue::OfKind(VALUE_UNDEFINED);
    JS_String_Construct(object, nullptr, nullptr, 1, &text);
    // The text is released as soon as the constructor has run; from here on the String object
    // alone carries the sentence.
    text.FreePayload();
    return object;
}

void StringMethodLoop(benchmark::State& state, const char* method, std::vector<const char*> texts) {
    ScriptValue object = SentenceObject();
    ScriptValue function = ScriptValue::OfKind(VALUE_UNDEFINED);
    // The method is looked up once, before the timing, so the loop measures the call and the work
    // but not the search for the name. The Lua loops look their method up on each call.
    JS_GetValue(object.obj, function, method);
    std::vector<ScriptValue> args;
    for (const char* t : texts) {
        args.push_back(ScriptValue::OfKind(VALUE_UNDEFINED));
        args.back().InitString(t);
    }
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    for (auto _ : state) {
        for (int32_t k = 0; k < kOps; ++k) {
            // The argument pointer is taken after the vector has its final size, so no growth can
            // move the values under it. For toUpperCase the vector is empty and the count is 0.
            JS_Call(object.obj, result, JS_ObjectOf(function), int32_t(args.size()), args.data());
            benchmark::DoNotOptimize(result.obj);
        }
    }
    state.SetItemsProcessed(state.iterations() * kOps);
    // The values are let go while the model still stands, and only then is it reset. Clearing the
    // global pointer last keeps a later benchmark from finding it set to an object of this run.
    result.FreePayload();
    for (ScriptValue& a : args) a.FreePayload();
    function.FreePayload();
    object.FreePayload();
    JS_ResetState();
    GlobalVariableObject = nullptr;
}

// Splitting at single spaces gives one piece per word, 49 of them, so each call makes an array and
// its strings.
void BM_ModelStringSplit(benchmark::State& state) { StringMethodLoop(state, "split", {" "}); }
// A string pattern replaces only its first match. The sentence has "fox" twice, and the Lua batch
// limits gsub to one replacement to do the same work.
void BM_ModelStringReplace(benchmark::State& state) { StringMethodLoop(state, "replace", {"fox", "cat"}); }
void BM_ModelStringUpper(benchmark::State& state) { StringMethodLoop(state, "toUpperCase", {}); }

// charCodeAt over the whole sentence, kOps units per iteration.
void BM_ModelCharCodeAt(benchmark::State& state) {
    ScriptValue object = SentenceObject();
    ScriptValue function = ScriptValue::OfKind(VALUE_UNDEFINED);
    JS_GetValue(object.obj, function, "charCodeAt");
    const int32_t length = int32_t(std::string(kSentence).size());
    ScriptValue arg = ScriptValue::FromReal(0);
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    for (auto _ : state) {
        double sum = 0;
        for (int32_t k = 0; k < kOps; ++k) {
            // The remainder keeps the index inside the sentence, which is 237 characters long: k =
            // 236 reads the last one and k = 237 starts again at 0. A thousand reads make four
            // full passes and 52 characters more.
            arg.real = k % length;
            JS_Call(object.obj, result, JS_ObjectOf(function), 1, &arg);
            sum += result.real;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kOps);
    function.FreePayload();
    object.FreePayload();
    JS_ResetState();
    GlobalVariableObject = nullptr;
}

// The sentence goes between Lua quotes unescaped, which works as long as it holds no double quote,
// backslash or line break.
std::string LuaSentence() { return std::string("local s = \"") + kSentence + "\"\n"; }

void BM_LuaStringSplit(benchmark::State& state) {
    // The pattern collects runs of characters other than spaces. This equals the model's split
    // only while the words are one space apart, since a double space would give split an empty
    // piece and gmatch none.
    const std::string chunk = LuaSentence() +
        "function batch(n) local t for k = 1, n do t = {} for w in s:gmatch('[^ ]+') do t[#t + 1] = w end end "
        "return #t end";
    LuaBatch(state, chunk.c_str());
}

void BM_LuaStringReplace(benchmark::State& state) {
    // gsub returns the new string and the number of replacements; the single assignment keeps just
    // the string.
    const std::string chunk = LuaSentence() +
        "function batch(n) local r for k = 1, n do r = s:gsub('fox', 'cat', 1) end return #r end";
    LuaBatch(state, chunk.c_str());
}

void BM_LuaStringUpper(benchmark::State& state) {
    const std::string chunk = LuaSentence() + "function batch(n) local r for k = 1, n do r = s:upper() end return #r end";
    LuaBatch(state, chunk.c_str());
}

void BM_LuaCharCodeAt(benchmark::State& state) {
    // Lua counts characters from 1, hence the + 1 after the remainder. The loop starts at 0 so
    // that it visits the same characters as the model's.
    const std::string chunk = LuaSentence() +
        "function batch(n) local sum, len = 0, #s for k = 0, n - 1 do sum = sum + s:byte(k % len + 1) end "
        "return sum end";
    LuaBatch(state, chunk.c_str());
}

void BM_LuaArrayPush(benchmark::State& state) {
    LuaBatch(state, "function batch(n) local t = {} for k = 0, n - 1 do t[#t + 1] = k end return #t end", kElements);
}

void BM_LuaArrayRead(benchmark::State& state) {
    // The table is filled when the chunk is loaded, outside batch, and holds 0 to 99,999 like the
    // model's array. Only the reads and the sum are timed.
    LuaBatch(state,
             "local t = {} for k = 1, 100000 do t[k] = k - 1 end\n"
             "function batch(n) local s = 0 for k = 1, n do s = s + t[k] end return s end",
             kElements);
}

void BM_LuaArraySort(benchmark::State& state) {
    // With n equal to kElements the formula gives the same scrambled order as Scrambled. The table
    // is filled inside batch, so unlike in the model's sorts the filling is part of the time.
    LuaBatch(state,
             "local function less(a, b) return a < b end\n"
             "function batch(n) local t = {} for k = 0, n - 1 do t[k + 1] = (k * 7919) % n end\n"
             "table.sort(t, less) return t[1] end",
             kElements);
}

// Shared start of the map, filter and join chunks. The table is made once at load time, and the
// batch function appended to it sees it as a local.
constexpr const char* kLuaNumbers = "local t = {} for k = 1, 100000 do t[k] = k - 1 end\n";

void BM_LuaArrayMap(benchmark::State& state) {
    // The joined string is a temporary that lives until the whole call has ended, so the pointer
    // from c_str() stays valid while the batch runs.
    LuaBatch(state,
             (std::string(kLuaNumbers) +
              "local function addOne(x) return x + 1 end\n"
              "function batch(n) local r = {} for i = 1, n do r[i] = addOne(t[i]) end return #r end")
                 .c_str(),
             kElements);
}

void BM_LuaArrayFilter(benchmark::State& state) {
    LuaBatch(state,
             (std::string(kLuaNumbers) +
              "local function isEven(x) return x % 2 == 0 end\n"
              "function batch(n) local r = {} for i = 1, n do if isEven(t[i]) then r[#r + 1] = t[i] end end "
              "return #r end")
                 .c_str(),
             kElements);
}

void BM_LuaArrayJoin(benchmark::State& state) {
    // The batch ignores n and joins the whole table, so the rate per element is right only while
    // kElements equals the table's 100000.
    LuaBatch(state, (std::string(kLuaNumbers) + "function batch(n) return #table.concat(t, ',') end").c_str(),
             kElements);
}

void BM_LuaPairs(benchmark::State& state) {
    // One call makes a single pass over 1,000 keys and does not use n; the default of kOps fits
    // because it equals the number of keys. Only the count matters, as pairs has no set order.
    LuaBatch(state,
             "local o = {} for k = 0, 999 do o['p' .. k] = k end\n"
             "function batch(n) local c = 0 for key in pairs(o) do c = c + 1 end return c end");
}

}  // namespace

// With no arguments or options, each benchmark is reported under its bare function name. The table
// in main finds the times by these names as strings, so a renamed function must be renamed there
// as well.
BENCHMARK(BM_ModelArrayMap);
BENCHMARK(BM_LuaArrayMap);
BENCHMARK(BM_ModelArrayFilter);
BENCHMARK(BM_LuaArrayFilter);
BENCHMARK(BM_ModelArrayJoin);
BENCHMARK(BM_LuaArrayJoin);
BENCHMARK(BM_ModelArraySortMethod);
BENCHMARK(BM_ModelForIn);
BENCHMARK(BM_LuaPairs);
BENCHMARK(BM_ModelArrayPush);
BENCHMARK(BM_LuaArrayPush);
BENCHMARK(BM_ModelArrayRead);
BENCHMARK(BM_LuaArrayRead);
BENCHMARK(BM_ModelArraySort);
BENCHMARK(BM_LuaArraySort);
BENCHMARK(BM_ModelGetPut);
BENCHMARK(BM_LuaGetPut);
BENCHMARK(BM_ModelPrototypeLookup);
BENCHMARK(BM_LuaPrototypeLookup);
BENCHMARK(BM_ModelCallValue);
BENCHMARK(BM_LuaClosureCall);
BENCHMARK(BM_ModelStringSplit);
BENCHMARK(BM_LuaStringSplit);
BENCHMARK(BM_ModelStringReplace);
BENCHMARK(BM_LuaStringReplace);
BENCHMARK(BM_ModelStringUpper);
BENCHMARK(BM_LuaStringUpper);
BENCHMARK(BM_ModelCharCodeAt);
BENCHMARK(BM_LuaCharCodeAt);

int main(int argc, char** argv) {
    Bench_MedianReporter reporter;
    Bench_Run(argc, argv, reporter);
    const auto& ns = reporter.nanoseconds;
    // The times are per iteration, and they can be divided because both sides of a pair do the
    // same number of operations, kOps or kElements. Above 1 the model is the slower one.
    // BM_LuaArraySort serves as the measure for both the bare partition and the sort method.
    Bench_PrintRatios("object model's time over Lua 5.4's",
                      {{"split of a sentence", Bench_Ratio(ns, "BM_ModelStringSplit", "BM_LuaStringSplit")},
                       {"replace in a sentence", Bench_Ratio(ns, "BM_ModelStringReplace", "BM_LuaStringReplace")},
                       {"upper case of a sentence", Bench_Ratio(ns, "BM_ModelStringUpper", "BM_LuaStringUpper")},
                       {"charCodeAt", Bench_Ratio(ns, "BM_ModelCharCodeAt", "BM_LuaCharCodeAt")},
                       {"get and put", Bench_Ratio(ns, "BM_ModelGetPut", "BM_LuaGetPut")},
                       {"3-deep prototype read", Bench_Ratio(ns, "BM_ModelPrototypeLookup", "BM_LuaPrototypeLookup")},
                       {"call through a function value", Bench_Ratio(ns, "BM_ModelCallValue", "BM_LuaClosureCall")},
                       {"array push", Bench_Ratio(ns, "BM_ModelArrayPush", "BM_LuaArrayPush")},
                       {"array indexed read", Bench_Ratio(ns, "BM_ModelArrayRead", "BM_LuaArrayRead")},
                       {"sort of 100,000 numbers", Bench_Ratio(ns, "BM_ModelArraySort", "BM_LuaArraySort")},
                       {"Array.prototype.sort with a comparator",
                        Bench_Ratio(ns, "BM_ModelArraySortMethod", "BM_LuaArraySort")},
                       {"map", Bench_Ratio(ns, "BM_ModelArrayMap", "BM_LuaArrayMap")},
                       {"filter", Bench_Ratio(ns, "BM_ModelArrayFilter", "BM_LuaArrayFilter")},
                       {"join", Bench_Ratio(ns, "BM_ModelArrayJoin", "BM_LuaArrayJoin")},
                       {"for-in over 1,000 properties", Bench_Ratio(ns, "BM_ModelForIn", "BM_LuaPairs")}});
    // Clears what the last model benchmark left behind, as most of them leave their model
    // standing.
    StopModel();
    return 0;
}
