// The math builtins: argument reading and checks only; the work is in Math_*.cpp.
#include "core/Function_Math.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Function_String.h"
#include "core/Math_Array.h"
#include "core/Math_Convert.h"
#include "core/Math_Random.h"
#include "core/Math_Real.h"
#include "core/Error_Runtime.h"
#include "core/Math_State.h"
#include "core/Math_Trig.h"
#include "core/Random_Well512.h"
#include "core/Value_Convert.h"
#include "core/Value_Ops.h"

namespace {

using Args = ScriptValue*;

// A count of zero or less gives an empty vector: the size is clamped and the loop does not run.
// Arguments are converted in order, starting with 0.
std::vector<double> ReadReals(Args args, int32_t count) {
    std::vector<double> numbers(size_t(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) numbers[size_t(i)] = Arg_GetReal(args, i);
    return numbers;
}

// N is deduced from the caller's array, so the array's size decides how many arguments are read: a
// float[4] reads arguments 0 to 3. The builtin must be registered to take at least that many.
template <int N>
void ReadFloats(Args args, float (&out)[N]) {
    for (int i = 0; i < N; ++i) out[i] = Arg_GetFloat(args, i);
}

// ---- kind tests ----

template <uint32_t Kind>
void F_IsKind(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // The whole kind word: a real carrying a nested-structure mark is not a plain real.
    Result_SetReal(result, args[0].kind == Kind ? 1.0 : 0.0);
}

// ---- arrays ----

void F_ArrayLength1D(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetReal(result, Math_ArrayLength1D(args[0]));
}

void F_ArrayLength2D(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const int32_t row = Arg_GetInt32(args, 1);
    Result_SetReal(result, Math_ArrayLength2D(args[0], row));
}

void F_ArrayHeight2D(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args) {
    // The argument count is tested before args[0] is touched; a call with any other count gives 0.
    Result_SetReal(result, argc == 1 ? Math_ArrayHeight(args[0]) : 0);
}

// The element as array_get reads it, reporting an index outside the array.
void ReadElementReporting(ScriptValue& result, const ScriptValue& array, int32_t index) {
    // Math_ArrayGet fills result on success. When it returns false, miss carries the four numbers
    // of the message: the index pair asked for, then the row count and row length.
    MathArrayMiss miss{};
    if (!Math_ArrayGet(result, array, index, miss))
        Runtime_Error("array_get :: Index [%d,%d] out of range [%d,%d]", miss.i, miss.j, miss.rowCount,
                      miss.rowLength);
}

void F_ArrayGet(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // A value that is not an array leaves result as the caller set it, and no message is raised.
    if (Math_IsArray(args[0])) ReadElementReporting(result, args[0], Arg_GetInt32(args, 1));
}

void F_ArrayGet2D(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args) {
    // The registration lets two arguments through, so the count has to be checked here before
    // argument 2 is read. Such a call leaves result alone.
    if (argc != 3 || !Math_IsArray(args[0])) return;
    MathArrayMiss miss{};
    // The returned bool is not looked at, so a miss raises no message from here, unlike array_get.
    Math_ArrayGet(result, args[0], Math_PackIndex(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)), miss);
}

// What the result of a store is.
enum class SetResult { None, NewValue, OldValue };

// One shape of store call. The instances serve as template arguments by reference, which is why
// they are constants at namespace scope.
struct ArraySetForm {
    const char* name;  // in the messages
    int32_t argc;      // exactly this many arguments
};
// The counts include the array and the value: array, index, value makes 3; array, two index parts,
// value makes 4.
constexpr ArraySetForm kSet1D{"array_set", 3};
constexpr ArraySetForm kSet2D{"array_set_2d", 4};

// The index the form addresses; false (after the report) when the call cannot store.
bool ArraySetIndex(const ArraySetForm& form, int32_t argc, Args args, int32_t& index) {
    // Testing argc first keeps args[0] from being read when the call has no arguments.
    if (argc < 1 || args[0].Kind() != VALUE_ARRAY) {
        Runtime_Error("%s :: argument 0 is not an array", form.name);
        return false;
    }
    // Past this check the count matches the form exactly, which is what lets F_ArraySet read
    // args[Form.argc - 1] without a test of its own.
    if (argc != form.argc || !args[0].arr) {
        Runtime_Error("%s :: takes %d arguments", form.name, form.argc);
        return false;
    }
    // With three arguments, argument 1 already is the whole index; with four, arguments 1 and 2
    // are packed into the same single-number form, so the store itself needs no 2D variant.
    index = form.argc == 3 ? Arg_GetInt32(args, 1) : Math_PackIndex(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
    return true;
}

// Form fixes the argument layout and Kind what the script gets back, both at compile time, so the
// six array_set builtins share this one body.
template <const ArraySetForm& Form, SetResult Kind>
void F_ArraySet(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args) {
    int32_t index = 0;
    if (!ArraySetIndex(Form, argc, args, index)) return;
    // The value is the last argument: args[2] for array_set, args[3] for array_set_2D.
    const ScriptValue& value = args[Form.argc - 1];
    // The old element has to be read before the store below, or array_set_post would hand back the
    // value just written.
    if (Kind == SetResult::OldValue) ReadElementReporting(result, args[0], index);
    Math_ArraySet(args[0], value, index);
    if (Kind == SetResult::NewValue) result.Assign(value);
}

// ---- random numbers ----

void F_IRandom(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // The draw is a 64-bit integer but the script gets a double, which holds every integer exactly
    // only up to 2^53; larger draws may be rounded.
    Result_SetReal(result, double(Math_IRandom(Arg_GetInt64(args, 0))));
}

void F_IRandomRange(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // C++ leaves the evaluation order of call arguments open; the named locals make argument 0
    // convert before argument 1.
    const int64_t a = Arg_GetInt64(args, 0);
    const int64_t b = Arg_GetInt64(args, 1);
    Result_SetReal(result, double(Math_IRandomRange(a, b)));
}

void F_RandomUseOldVersion(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // Values above zero switch the old version on; zero and negative numbers switch it off.
    Random_SetOldVersion(Arg_GetInt32(args, 0) > 0);
    Result_SetReal(result, 0.0);
}

void F_RandomSetSeed(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // The seed is read as unsigned and stored with the same 32 bits as a signed number, so
    // 4294967295 is stored as -1. F_RandomGetSeed reverses this.
    Random_Seed(int32_t(Arg_GetUInt32(args, 0)));
    Result_SetReal(result, 0.0);
}

void F_RandomGetSeed(ScriptValue& result, CInstance*, CInstance*, int32_t, Args) {
    // Going through uint32_t before the double keeps the sign out of the result: a stored -1 is
    // reported as 4294967295.
    Result_SetReal(result, double(uint32_t(Random_GetSeed())));
}

void F_Randomize(ScriptValue& result, CInstance*, CInstance*, int32_t, Args) {
    Result_SetReal(result, double(Math_Randomize()));
}

void F_Choose(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args) {
    // A negative pick means there is nothing to choose, and the result is 0. Otherwise the chosen
    // argument is assigned as a value, not converted to a real, so it keeps its kind.
    const int32_t pick = Math_ChooseIndex(argc);
    if (pick < 0)
        Result_SetReal(result, 0.0);
    else
        result.Assign(args[pick]);
}

// ---- numbers in, a real out ----

template <double (*F)(double)>
void F_Real1(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // F is a template argument rather than a runtime pointer, so each instance has the plain
    // builtin signature the registration tables need.
    Result_SetReal(result, F(Arg_GetReal(args, 0)));
}

template <double (*F)(double, double)>
void F_Real2(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const double a = Arg_GetReal(args, 0);
    const double b = Arg_GetReal(args, 1);
    Result_SetReal(result, F(a, b));
}

// The standard functions are overloaded, and their addresses are not meant to be taken. These
// wrappers give the templates above one exact double signature to bind to.
double Abs(double x) { return std::fabs(x); }
double Floor(double x) { return std::floor(x); }
double Ceil(double x) { return std::ceil(x); }
double Sqr(double x) { return x * x; }
double Exp(double x) { return std::exp(x); }
// No domain check is made here, unlike F_Sqrt: ln(0) gives minus infinity and a negative number
// gives NaN, without a message.
double Ln(double x) { return std::log(x); }
double Log10(double x) { return std::log10(x); }
double Power(double x, double n) { return std::pow(x, n); }

void F_Sqrt(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const double x = Arg_GetReal(args, 0);
    // Written as x >= 0 so that NaN, which fails every ordered comparison, takes the error branch;
    // testing x < 0 would send it to std::sqrt. -0.0 passes.
    if (x >= 0.0) {
        Result_SetReal(result, std::sqrt(x));
    } else {  // NaN comes here too
        Error_ReportRuntime("Cannot apply sqrt to negative number.", false);
        Result_SetReal(result, 0.0);
    }
}

// ---- trigonometry ----

float ToFloat(double d) { return Value_RealToFloat(d); }

// These helpers take a float but widen it, so the function itself runs in double; Math_TrigResult
// is applied last, to the finished value.
double Sin(float x) { return Math_TrigResult(std::sin(double(x))); }
double Cos(float x) { return Math_TrigResult(std::cos(double(x))); }
double Tan(float x) { return Math_TrigResult(std::tan(double(x))); }
double ArcSin(float x) { return Math_TrigResult(std::asin(double(x))); }
double ArcCos(float x) { return Math_TrigResult(std::acos(double(x))); }
double ArcTan(float x) { return Math_TrigResult(std::atan(double(x))); }
// Degrees become radians through the float conversion before widening, so dsin(90) takes the sine
// of a float near 1.5708, not of the closest double to half pi.
double DSin(float x) { return Math_TrigResult(std::sin(double(Math_DegToRadFloat(x)))); }
double DCos(float x) { return Math_TrigResult(std::cos(double(Math_DegToRadFloat(x)))); }
double DTan(float x) { return Math_TrigResult(std::tan(double(Math_DegToRadFloat(x)))); }
// The inverse degree forms round the angle in radians, convert, and only then snap.
double DArcSin(float x) { return Math_TrigResult(Math_RadToDegFloat(ToFloat(std::asin(double(x))))); }
// For x = 0 the arc cosine is about 1.5708; that is narrowed to float, turned into about 90
// degrees, and then passed to Math_TrigResult.
double DArcCos(float x) { return Math_TrigResult(Math_RadToDegFloat(ToFloat(std::acos(double(x))))); }
double DArcTan(float x) { return Math_TrigResult(Math_RadToDegFloat(ToFloat(std::atan(double(x))))); }

// Differs from F_Real1 in reading the argument as a float, so digits a float cannot hold are gone
// before F runs: 16777217 has no float of its own and becomes a neighbouring value.
template <double (*F)(float)>
void F_Trig(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetReal(result, F(Arg_GetFloat(args, 0)));
}

// A string literal cannot be a template argument, so the messages are named arrays. The degree
// forms darcsin and darccos share them with the radian forms.
constexpr char kArcSinError[] = "Error in function arcsin().";
constexpr char kArcCosError[] = "Error in function arccos().";

template <double (*F)(float), const char* Error>
void F_TrigInverse(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // The domain is tested on the narrowed float, the very value F receives, so rounding cannot
    // carry an argument out of the domain after the check.
    const float x = Arg_GetFloat(args, 0);
    if (Math_InTrigDomain(x)) {
        Result_SetReal(result, F(x));
    } else {
        Error_ReportRuntime(Error, false);
        Result_SetReal(result, 0.0);
    }
}

void F_ArcTan2(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // The first argument is y, as std::atan2 expects: arctan2(1, 0) is about 1.5708, a quarter
    // turn.
    float yx[2];
    ReadFloats(args, yx);
    Result_SetReal(result, Math_TrigResult(std::atan2(double(yx[0]), double(yx[1]))));
}

void F_DArcTan2(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    float yx[2];
    ReadFloats(args, yx);
    // As in the other inverse degree forms, the radians are narrowed to float before the
    // conversion, so darctan2 and darctan round at the same step.
    const float angle = ToFloat(std::atan2(double(yx[0]), double(yx[1])));
    Result_SetReal(result, Math_TrigResult(Math_RadToDegFloat(angle)));
}

// ---- aggregates ----

template <bool Largest>
void F_MinMax(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args) {
    // min and max are registered for any number of arguments, so an empty call does get here;
    // without this exit the code below would index args with nothing in it.
    if (argc <= 0) {
        Result_SetReal(result, 0.0);
        return;
    }
    // The converted numbers serve the comparison alone. They stay parallel to args, so the index
    // found in one is valid in the other: max(2, 9, 5) picks index 1 and returns args[1].
    const std::vector<double> numbers = ReadReals(args, argc);
    // The winner keeps its kind: a string argument comes back as that string.
    result.Assign(args[Math_PickIndex(numbers.data(), argc, Largest)]);
}

// With no arguments the vector is empty and its data pointer may be null, so Math_Mean has to cope
// with a count of 0 without reading. The same holds for Math_Median below.
void F_Mean(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args) {
    const std::vector<double> numbers = ReadReals(args, argc);
    Result_SetReal(result, Math_Mean(numbers.data(), argc));
}

void F_Median(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args) {
    // Not const, so Math_Median gets a writable buffer; being a copy, it leaves the script's
    // arguments untouched whatever happens to it.
    std::vector<double> numbers = ReadReals(args, argc);
    Result_SetReal(result, Math_Median(numbers.data(), argc));
}

void F_Clamp(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // Reads three numbers whatever argc says, relying on the registered count of 3. F_Lerp does
    // the same.
    const std::vector<double> n = ReadReals(args, 3);
    Result_SetReal(result, Math_Clamp(n[0], n[1], n[2]));
}

void F_Lerp(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const std::vector<double> n = ReadReals(args, 3);
    Result_SetReal(result, Math_Lerp(n[0], n[1], n[2]));
}

// ---- conversions ----

void F_Real(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetReal(result, Math_ToReal(args[0]));
}

void F_String(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // The text is completed in a local string before result is changed.
    std::string text;
    ScriptValue_AppendText(text, args[0]);
    Result_SetText(result, text);
}

void F_Int64(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // The conversion is finished first, then the old payload of result is released, and last the
    // whole value is overwritten. F_Ptr keeps the same order.
    const int64_t n = Math_ToInt64(args[0]);
    result.FreePayload();
    result = ScriptValue::FromInt64(n);
}

void F_Ptr(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    void* p = Math_ToPointer(args[0]);
    result.FreePayload();
    result = ScriptValue::FromPointer(p);
}

// ---- geometry ----

void F_PointDistance(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // Coordinates are read as floats, so large positions lose their low digits before the distance
    // is taken.
    float p[4];
    ReadFloats(args, p);
    Result_SetReal(result, Math_PointDistance(p[0], p[1], p[2], p[3]));
}

void F_PointDistance3D(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    float p[6];
    ReadFloats(args, p);
    Result_SetReal(result, Math_PointDistance3D(p[0], p[1], p[2], p[3], p[4], p[5]));
}

void F_PointDirection(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    float p[4];
    ReadFloats(args, p);
    Result_SetReal(result, Math_PointDirection(p[0], p[1], p[2], p[3]));
}

// For functions that work in float from end to end; widening the float they return to a real loses
// nothing.
template <float (*F)(float, float)>
void F_Float2(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    float p[2];
    ReadFloats(args, p);
    Result_SetReal(result, F(p[0], p[1]));
}

// The two vectors' components are interleaved per point: x1, y1(, z1), x2, y2(, z2).
template <int N>
void F_DotProduct(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // The second vector starts N numbers in: dot_product(1, 2, 3, 4) passes (1, 2) and (3, 4).
    // These are doubles, whereas the normalised form below reads floats, so the two can differ in
    // the last digits.
    const std::vector<double> p = ReadReals(args, 2 * N);
    Result_SetReal(result, Math_Dot(p.data(), p.data() + N, N));
}

template <int N>
void F_DotProductNormalised(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    float p[2 * N];
    ReadFloats(args, p);
    Result_SetReal(result, Math_DotNormalised(p, p + N, N));
}

// ---- epsilon ----

void F_MathSetEpsilon(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    // The result parameter is unnamed because nothing is set; the script sees whatever the caller
    // put there. The number is passed on without a range check here.
    Math_SetEpsilon(Arg_GetReal(args, 0));
}

void F_MathGetEpsilon(ScriptValue& result, CInstance*, CInstance*, int32_t, Args) {
    Result_SetReal(result, Math_GetEpsilon());
}

// Marks a row whose handler receives a varying argc and must deal with 0 itself.
constexpr int32_t ANY = BUILTIN_ARGS_ANY;

// Each row gives the script name, the handler and the argument count; Takes adds a range where the
// handler accepts another number than the registered one.
const BuiltinRegistration kKindAndArrayBuiltins[] = {
    {"is_bool", F_IsKind<VALUE_BOOL>, 1, 0},
    {"is_real", F_IsKind<VALUE_REAL>, 1, 0},
    {"is_string", F_IsKind<VALUE_STRING>, 1, 0},
    {"is_array", F_IsKind<VALUE_ARRAY>, 1, 0},
    {"is_undefined", F_IsKind<VALUE_UNDEFINED>, 1, 0},
    {"is_int32", F_IsKind<VALUE_INT32>, 1, 0},
    {"is_int64", F_IsKind<VALUE_INT64>, 1, 0},
    {"is_ptr", F_IsKind<VALUE_PTR>, 1, 0},
    {"is_vec3", F_IsKind<VALUE_VEC3>, 1, 0},
    {"is_vec4", F_IsKind<VALUE_VEC4>, 1, 0},
    {"is_matrix", F_IsKind<VALUE_MATRIX>, 1, 0},
    {"array_length_1d", F_ArrayLength1D, 1, 0},
    {"array_length_2d", F_ArrayLength2D, 2, 0},
    {"array_height_2d", F_ArrayHeight2D, 1, 0},
    {"array_get", F_ArrayGet, 2, 0},
    {"array_set", F_ArraySet<kSet1D, SetResult::None>, 3, 0},
    {"array_set_pre", F_ArraySet<kSet1D, SetResult::NewValue>, 3, 0},
    {"array_set_post", F_ArraySet<kSet1D, SetResult::OldValue>, 3, 0},
    // Registered with one argument fewer than they take; called so, they report or give nothing.
    {"array_get_2D", F_ArrayGet2D, 2, 0, Takes(2, 3)},
    {"array_set_2D", F_ArraySet<kSet2D, SetResult::None>, 3, 0, Takes(3, 4)},
    {"array_set_2D_pre", F_ArraySet<kSet2D, SetResult::NewValue>, 3, 0, Takes(3, 4)},
    {"array_set_2D_post", F_ArraySet<kSet2D, SetResult::OldValue>, 3, 0, Takes(3, 4)},
};

// The template must match the helper's parameter type: F_Real1 and F_Real2 for doubles, F_Trig and
// F_TrigInverse for floats. min3 and max3 reuse the handlers of min and max with the count fixed
// at 3.
const BuiltinRegistration kNumberBuiltins[] = {
    {"random", F_Real1<Math_Random>, 1, 0},
    {"random_range", F_Real2<Math_RandomRange>, 2, 0},
    {"irandom", F_IRandom, 1, 0},
    {"irandom_range", F_IRandomRange, 2, 0},
    {"random_use_old_version", F_RandomUseOldVersion, 1, 0},
    {"random_set_seed", F_RandomSetSeed, 1, 0},
    {"random_get_seed", F_RandomGetSeed, 0, 0},
    {"randomize", F_Randomize, 0, 0},
    {"abs", F_Real1<Abs>, 1, 0},
    {"round", F_Real1<Math_Round>, 1, 0},
    {"floor", F_Real1<Floor>, 1, 0},
    {"ceil", F_Real1<Ceil>, 1, 0},
    {"sign", F_Real1<Math_Sign>, 1, 0},
    {"frac", F_Real1<Math_Frac>, 1, 0},
    {"sqrt", F_Sqrt, 1, 0},
    {"sqr", F_Real1<Sqr>, 1, 0},
    {"exp", F_Real1<Exp>, 1, 0},
    {"ln", F_Real1<Ln>, 1, 0},
    {"log2", F_Real1<Math_Log2>, 1, 0},
    {"log10", F_Real1<Log10>, 1, 0},
    {"sin", F_Trig<Sin>, 1, 0},
    {"cos", F_Trig<Cos>, 1, 0},
    {"tan", F_Trig<Tan>, 1, 0},
    {"arcsin", F_TrigInverse<ArcSin, kArcSinError>, 1, 0},
    {"arccos", F_TrigInverse<ArcCos, kArcCosError>, 1, 0},
    {"arctan", F_Trig<ArcTan>, 1, 0},
    {"arctan2", F_ArcTan2, 2, 0},
    {"dsin", F_Trig<DSin>, 1, 0},
    {"dcos", F_Trig<DCos>, 1, 0},
    {"dtan", F_Trig<DTan>, 1, 0},
    {"darcsin", F_TrigInverse<DArcSin, kArcSinError>, 1, 0},
    {"darccos", F_TrigInverse<DArcCos, kArcCosError>, 1, 0},
    {"darctan", F_Trig<DArcTan>, 1, 0},
    {"darctan2", F_DArcTan2, 2, 0},
    {"degtorad", F_Real1<Math_DegToRad>, 1, 0},
    {"radtodeg", F_Real1<Math_RadToDeg>, 1, 0},
    {"power", F_Real2<Power>, 2, 0},
    {"logn", F_Real2<Math_LogN>, 2, 0},
    {"min", F_MinMax<false>, ANY, 0},
    {"max", F_MinMax<true>, ANY, 0},
    {"min3", F_MinMax<false>, 3, 0},
    {"max3", F_MinMax<true>, 3, 0},
    {"mean", F_Mean, ANY, 0},
    {"median", F_Median, ANY, 0},
    {"choose", F_Choose, ANY, 0},
    {"clamp", F_Clamp, 3, 1},
    {"lerp", F_Lerp, 3, 1},
    {"real", F_Real, 1, 0},
    {"string", F_String, 1, 0},
    {"int64", F_Int64, 1, 0},
    {"ptr", F_Ptr, 1, 0},
};

// F_Float2 rows need functions taking and returning float, hence the Float variants of lengthdir.
const BuiltinRegistration kGeometryBuiltins[] = {
    {"point_distance", F_PointDistance, 4, 0},
    {"point_direction", F_PointDirection, 4, 0},
    {"lengthdir_x", F_Float2<Math_LengthdirXFloat>, 2, 0},
    {"lengthdir_y", F_Float2<Math_LengthdirYFloat>, 2, 0},
    {"point_distance_3d", F_PointDistance3D, 6, 0},
    {"dot_product", F_DotProduct<2>, 4, 0},
    {"dot_product_3d", F_DotProduct<3>, 6, 0},
    {"dot_product_normalised", F_DotProductNormalised<2>, 4, 0},
    {"dot_product_3d_normalised", F_DotProductNormalised<3>, 6, 0},
    {"math_set_epsilon", F_MathSetEpsilon, 1, 0},
    {"math_get_epsilon", F_MathGetEpsilon, 0, 0},
    // Registered with one argument and reads two: it needs both.
    {"angle_difference", F_Float2<Math_AngleDifference>, 1, 0, Takes(2)},
};

}  // namespace

void Math_RegisterBuiltins() {
    Code_Function_AddAll(kKindAndArrayBuiltins);
    Code_Function_AddAll(kNumberBuiltins);
    // The string builtins are registered from here, between the number and geometry tables, so one
    // call to Math_RegisterBuiltins covers them too.
    Function_String_Init();
    Code_Function_AddAll(kGeometryBuiltins);
}
