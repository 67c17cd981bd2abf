// The operators of the typed semantics, run as assembled blocks: a table per family of cases, the
// conversions as a matrix, and the reference counts of strings that operators consume.
#include <gtest/gtest.h>

#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Variable_Globals.h"
#include "script/JS_Global.h"
#include "script/JS_Standard.h"
#include "vm/Test_VMSupport.h"

using vmtest::Game;
using vmtest::VMTest;

namespace {

using OpCase = vmtest::RunCase;

// Adds nothing to VMTableTest but a suite name of its own, so the tables below are instantiated
// for this suite alone. A row gives its name, the listing to assemble, the returned value printed
// with its kind, and the error text, which is empty when no error is due. Rows that expect an
// error pair it with "undefined": no result of the failed operator may reach the caller.
class VMOperatorTable : public vmtest::VMTableTest {};
// One body serves every table; each INSTANTIATE_TEST_SUITE_P below turns the rows of one array
// into separate tests. A new case therefore needs only a row. Mind the last conversion in a
// listing when writing one: conv.i.v makes a real of an int cell, so integer results are expected
// as "real", while conv.l.v keeps an int64. An int32 variable has to be made with vmtest_int32.
TEST_P(VMOperatorTable, Computes) { RunTheCase(); }

// Operand types are written right (the top cell) first: sub.i.d is left d minus right i.
const OpCase kArithmetic[] = {
    {"d+d", "push.d 1.5\npush.d 2.25\nadd.d.d\nconv.d.v\nret.v", "real 3.75", ""},
    {"i+i wraps", "push.i 2147483647\npush.i 1\nadd.i.i\nconv.i.v\nret.v", "real -2147483648", ""},
    {"l+i is int64", "push.l 9000000000\npush.i 1\nadd.i.l\nconv.l.v\nret.v", "int64 9000000001", ""},
    {"i+d is real", "push.i 2\npush.d 0.5\nadd.d.i\nconv.d.v\nret.v", "real 2.5", ""},
    {"s+s joins", "push.s \"ab\"\npush.s \"cd\"\nadd.s.s\nconv.s.v\nret.v", "string abcd", ""},
    {"a variable int32 added to a d gives a real",
     "push.d 1.5\npush.i 2\nconv.i.v\ncall.i vmtest_int32 1\nadd.v.d\nret.v", "real 3.5", ""},
    {"variable strings join", "push.s \"x\"\nconv.s.v\npush.s \"y\"\nconv.s.v\nadd.v.v\nret.v", "string xy", ""},
    {"a variable string and a number", "push.s \"x\"\nconv.s.v\npush.d 1\nadd.d.v\nret.v", "undefined",
     "DoAdd :: Execution Error"},
    {"add of an array", "push.d 1\nconv.d.v\ncall.i vmtest_array 1\npush.d 1\nadd.d.v\nret.v", "undefined",
     "DoAdd :2: illegal array use"},
    {"add of undefined", "push.d 1\ncall.i vmtest_log 0\nadd.v.d\nret.v", "undefined", "DoAdd :1: undefined value"},
    {"d-i", "push.d 5\npush.i 7\nsub.i.d\nconv.d.v\nret.v", "real -2", ""},
    {"i-i wraps", "push.i -2147483648\npush.i 1\nsub.i.i\nconv.i.v\nret.v", "real 2147483647", ""},
    {"sub refuses a string", "push.s \"x\"\nconv.s.v\npush.d 1\nsub.d.v\nret.v", "undefined",
     "DoSub :: Execution Engine - Cannot operate on string type"},
    {"l*l wraps", "push.l 4611686018427387904\npush.l 4\nmul.l.l\nconv.l.v\nret.v", "int64 0", ""},
    {"3 times a string", "push.d 3\npush.s \"ab\"\nmul.s.d\nconv.s.v\nret.v", "string ababab", ""},
    {"0 times a string", "push.d 0\npush.s \"ab\"\nmul.s.d\nconv.s.v\nret.v", "string ", ""},
    {"-2 times a string", "push.i -2\npush.s \"ab\"\nmul.s.i\nconv.s.v\nret.v", "string ", ""},
    {"mul of an array on the left is malformed",
     "push.d 1\nconv.d.v\ncall.i vmtest_array 1\npush.d 1\nmul.d.v\nret.v", "undefined", "Variable is malformed"},
    {"i/i truncates", "push.i -7\npush.i 2\ndiv.i.i\nconv.i.v\nret.v", "real -3", ""},
    {"the most negative int32 by -1 wraps", "push.i -2147483648\npush.i -1\ndiv.i.i\nconv.i.v\nret.v",
     "real -2147483648", ""},
    {"i/i by zero", "push.i 1\npush.i 0\ndiv.i.i\nconv.i.v\nret.v", "undefined", "DoDiv :: Divide by zero"},
    {"l/l by zero", "push.l 1\npush.l 0\ndiv.l.l\nconv.l.v\nret.v", "undefined", "DoDiv :: Divide by zero"},
    {"d/d by zero is not checked", "push.d 1\npush.d 0\ndiv.d.d\nconv.d.v\nret.v", "real 1.#INF", ""},
    {"div refuses a string on the right", "push.d 1\npush.s \"x\"\nconv.s.v\ndiv.v.d\nret.v", "undefined",
     "DoDiv :1: Execution Engine - Cannot operate on string type"},
    {"7 rem 2 gives 3 as a real", "push.d 7\npush.d 2\nrem.d.d\nconv.d.v\nret.v", "real 3", ""},
    {"-7 rem 2 truncates", "push.i -7\npush.i 2\nrem.i.i\nconv.i.v\nret.v", "real -3", ""},
    {"7.9 rem 0.5", "push.d 7.9\npush.d 0.5\nrem.d.d\nconv.d.v\nret.v", "undefined", "DoRem :: Divide by zero"},
    {"rem by an integer zero", "push.d 7\npush.i 0\nrem.i.d\nconv.d.v\nret.v", "undefined", "DoRem :: Divide by zero"},
    {"d mod d", "push.d 7.5\npush.d 2\nmod.d.d\nconv.d.v\nret.v", "real 1.5", ""},
    {"i mod i keeps the dividend's sign", "push.i -7\npush.i 3\nmod.i.i\nconv.i.v\nret.v", "real -1", ""},
    {"the most negative int64 mod -1", "push.l -9223372036854775807\npush.l 1\nsub.l.l\npush.l -1\nmod.l.l\nconv.l.v\nret.v",
     "int64 0", ""},
    {"5 mod 0", "push.i 5\npush.i 0\nmod.i.i\nconv.i.v\nret.v", "undefined", "DoMod :: Divide by zero"},
    {"5.0 mod 1e-11", "push.d 5\npush.d 1e-11\nmod.d.d\nconv.d.v\nret.v", "undefined", "DoMod :: Divide by zero"},
    {"mod by NaN is NaN", "push.d 5\npush.d 0\npush.d 0\ndiv.d.d\nmod.d.d\npush.d 0\nset.d.d eq\nconv.b.v\nret.v", "bool 0", ""},
};
// In the error texts that carry a number, it tells which operand was refused: 1 is the top cell,
// the right operand, and 2 the one below it. For rem the divisor is truncated before the zero
// check, so 7.9 rem 0.5 divides by 0 and faults, and the quotient is truncated too, so -7 rem 2 is
// -3, not -4. For mod a real divisor as small as 1e-11 already counts as zero. Integer results
// wrap: 4611686018427387904 is 2^62, and times 4 it is 2^64, whose low 64 bits are 0.
INSTANTIATE_TEST_SUITE_P(Arithmetic, VMOperatorTable, ::testing::ValuesIn(kArithmetic));

// Pairs of numbers with a real among them take a shorter road than the other pairs; these are
// the cases where that road could part from the general one: signed zeros, whole numbers out of
// the integer range, values against cells, faulting divisors and pairs that stay integers.
const OpCase kRealPairs[] = {
    {"-6 mod 3 is a zero with the dividend's sign", "push.d 1\npush.d -6\npush.d 3\nmod.d.d\ndiv.d.d\nconv.d.v\nret.v",
     "real -1.#INF", ""},
    {"-7 mod 3", "push.d -7\npush.d 3\nmod.d.d\nconv.d.v\nret.v", "real -1", ""},
    {"7 mod -3", "push.d 7\npush.i -3\nmod.i.d\nconv.d.v\nret.v", "real 1", ""},
    {"mod of a whole number beyond the int64 range", "push.d 1e19\npush.d 7\nmod.d.d\nconv.d.v\nret.v", "real 3", ""},
    {"mod of a fraction by an int", "push.d 5.5\npush.i 2\nmod.i.d\nconv.d.v\nret.v", "real 1.5", ""},
    {"mod by infinity leaves the dividend", "push.d 5\npush.d 1\npush.d 0\ndiv.d.d\nmod.d.d\nconv.d.v\nret.v",
     "real 5", ""},
    {"a variable real mod an int", "push.d -7.5\nconv.d.v\npush.i 2\nmod.i.v\nret.v", "real -1.5", ""},
    {"a variable real mod an integer zero", "push.d 7\nconv.d.v\npush.i 0\nmod.i.v\nret.v", "undefined",
     "DoMod :: Divide by zero"},
    {"a variable real rem an int", "push.d -7.9\nconv.d.v\npush.i 2\nrem.i.v\nret.v", "real -3", ""},
    {"a variable real rem a real below 1", "push.d 7\nconv.d.v\npush.d 0.5\nrem.d.v\nret.v", "undefined",
     "DoRem :: Divide by zero"},
    {"a variable real by an integer zero", "push.d 1\nconv.d.v\npush.i 0\ndiv.i.v\nret.v", "real 1.#INF", ""},
    {"i-d", "push.i 1\npush.d 0.25\nsub.d.i\nconv.d.v\nret.v", "real 0.75", ""},
    {"variable bools add as reals", "push.b true\nconv.b.v\npush.b true\nconv.b.v\nadd.v.v\nret.v", "real 2", ""},
    {"a variable int32 times an int stays int32",
     "push.i 5\nconv.i.v\ncall.i vmtest_int32 1\npush.i 2\nmul.i.v\nret.v", "int32 10", ""},
    {"variable int32s wrap",
     "push.i 2147483647\nconv.i.v\ncall.i vmtest_int32 1\npush.i 1\nconv.i.v\ncall.i vmtest_int32 1\nadd.v.v\nret.v",
     "int32 -2147483648", ""},
    {"a variable int64 and a real", "push.i 3\nconv.i.v\ncall.i vmtest_int64 1\npush.d 0.5\nadd.d.v\nret.v", "real 3.5",
     ""},
    {"a variable real minus a variable int32",
     "push.d 0.5\nconv.d.v\npush.i 2\nconv.i.v\ncall.i vmtest_int32 1\nsub.v.v\nret.v", "real -1.5", ""},
};
// The sign of a zero shows only through a division: -6 mod 3 gives -0, and 1 divided by that gives
// minus infinity, where a plain 0 would give plus infinity. 1e19 lies above the int64 maximum of
// about 9.22e18, so a remainder taken through int64 could not give the expected 3. The zero checks
// differ by operator: a variable real divided by an integer 0 gives infinity, while mod and rem by
// the same 0 fault. Pairs without a real must keep their integer kind, so 2147483647 + 1 in int32
// variables wraps to -2147483648 instead of growing into a real.
INSTANTIATE_TEST_SUITE_P(RealPairs, VMOperatorTable, ::testing::ValuesIn(kRealPairs));

// Shift counts follow the width of the left operand. Only the low 8 bits of a count matter, so 257
// shifts by 1. An int64 shifted by 64 gives 0 in both directions, even for -5, where an arithmetic
// shift might be expected to leave -1. An int32 has its count reduced to the low 5 bits, so 33
// shifts by 1 and 1 becomes 2. In the bitwise rows a real is truncated first (7.9 & 3 is 7 & 3,
// which is 3), and a bool cell counts as 1 only when it holds exactly 1, so true & 2 is 0.
const OpCase kLogic[] = {
    {"i&i", "push.i 12\npush.i 10\nand.i.i\nconv.i.v\nret.v", "real 8", ""},
    {"i|i", "push.i 12\npush.i 10\nor.i.i\nconv.i.v\nret.v", "real 14", ""},
    {"i^i", "push.i 12\npush.i 10\nxor.i.i\nconv.i.v\nret.v", "real 6", ""},
    {"d&l truncates to a real", "push.d 7.9\npush.l 3\nand.l.d\nconv.d.v\nret.v", "real 3", ""},
    {"i|l is int64", "push.i -1\npush.l 0\nor.l.i\nconv.l.v\nret.v", "int64 -1", ""},
    {"d&b takes the bool's value", "push.d 7\npush.b true\nand.b.d\nconv.d.v\nret.v", "real 1", ""},
    {"d|b counts a bool other than 1 as 0", "push.d 4\npush.b 2\nor.b.d\nconv.d.v\nret.v", "real 4", ""},
    {"b|d", "push.b true\npush.d 4\nor.d.b\nconv.d.v\nret.v", "real 5", ""},
    {"b&b", "push.b true\npush.b 2\nand.b.b\nconv.i.v\nret.v", "real 0", ""},
    {"b|b", "push.b false\npush.b true\nor.b.b\nconv.i.v\nret.v", "real 1", ""},
    {"b^b", "push.b true\npush.b 2\nxor.b.b\nconv.i.v\nret.v", "real 0", ""},
    {"and of a string", "push.s \"x\"\nconv.s.v\npush.d 1\nand.d.v\nret.v", "undefined",
     "DoAnd :2: Execution Engine - Cannot operate on string type"},
    {"or of undefined", "push.d 1\ncall.i vmtest_log 0\nor.v.d\nret.v", "undefined", "DoOr :1: undefined value"},
    {"xor of variables", "push.i 6\nconv.i.v\npush.i 3\nconv.i.v\nxor.v.v\nret.v", "real 5", ""},
    {"shl of an int64 by 64 gives 0", "push.l 1\npush.i 64\nshl.i.l\nconv.l.v\nret.v", "int64 0", ""},
    {"shl of an int32 by 33 shifts by 1", "push.i 1\npush.i 33\nshl.i.i\nconv.i.v\nret.v", "real 2", ""},
    {"shl of an int32 by a real count gives a real", "push.i 3\npush.d 2\nshl.d.i\nconv.d.v\nret.v", "real 12", ""},
    {"shl counts only the low 8 bits", "push.l 1\npush.i 257\nshl.i.l\nconv.l.v\nret.v", "int64 2", ""},
    {"shl of a negative int64", "push.l -1\npush.i 63\nshl.i.l\nconv.l.v\nret.v", "int64 -9223372036854775808", ""},
    {"shr is arithmetic", "push.i -8\npush.i 1\nshr.i.i\nconv.i.v\nret.v", "real -4", ""},
    {"unsigned shr clears the sign bit", "push.i -8\npush.i 1\n.word 0x14228000\nconv.i.v\nret.v", "real 2147483644", ""},
    {"unsigned shr of an int32 by a real count is non-negative", "push.i -8\npush.d 0\n.word 0x14208000\nconv.d.v\nret.v",
     "real 4294967288", ""},
    {"shr of an int64 by 64 gives 0", "push.l -5\npush.i 64\nshr.i.l\nconv.l.v\nret.v", "int64 0", ""},
    {"shl of an array", "push.d 1\nconv.d.v\ncall.i vmtest_array 1\npush.i 1\nconv.i.v\nshl.v.v\nret.v", "undefined",
     "DoShl :2: illegal array use"},
    {"shl of a string count", "push.i 1\nconv.i.v\npush.s \"x\"\nconv.s.v\nshl.v.v\nret.v", "undefined",
     "DoShl :: Execution Engine - Cannot operate on string type"},
    {"neg.d", "push.d 2.5\nneg.d\nconv.d.v\nret.v", "real -2.5", ""},
    {"neg.i wraps", "push.i -2147483648\nneg.i\nconv.i.v\nret.v", "real -2147483648", ""},
    {"neg.l", "push.l 5\nneg.l\nconv.l.v\nret.v", "int64 -5", ""},
    {"neg.f", "push.f 1.5\nneg.f\nconv.f.v\nret.v", "real -1.5", ""},
    {"neg of a variable int64", "push.i 5\nconv.i.v\ncall.i vmtest_int64 1\nneg.v\nret.v", "int64 -5", ""},
    {"neg of a variable string", "push.s \"x\"\nconv.s.v\nneg.v\nret.v", "undefined",
     "DoNeg :1: Execution Engine - Cannot operate on string type"},
    {"neg of a string cell", "push.s \"x\"\nneg.s\nconv.s.v\nret.v", "undefined",
     "DoNeg :: Execution Engine - Cannot operate on string type"},
    {"not.i", "push.i 5\nnot.i\nconv.i.v\nret.v", "real -6", ""},
    {"not.d truncates", "push.d 5.7\nnot.d\nconv.d.v\nret.v", "real -6", ""},
    {"not.b", "push.b true\nnot.b\nconv.b.v\nret.v", "bool 0", ""},
    {"not.l", "push.l 0\nnot.l\nconv.l.v\nret.v", "int64 -1", ""},
    {"not of a variable int32", "push.i 0\nconv.i.v\ncall.i vmtest_int32 1\nnot.v\nret.v", "int32 -1", ""},
    {"not of undefined", "call.i vmtest_log 0\nnot.v\nret.v", "undefined", "DoNot :: Malformed variable"},
    {"not of an array", "push.d 1\nconv.d.v\ncall.i vmtest_array 1\nnot.v\nret.v", "undefined", "DoNot :: illegal array use"},
};
// The unsigned right shifts are given as raw words in the listing. -8 has the bits 0xFFFFFFF8;
// shifted right by 1 with a zero coming in, they make 0x7FFFFFFC, which is 2147483644. With a real
// count of 0 the same bits are read as unsigned and give 4294967288. not is bitwise on numbers, so
// not of 5 is -6 and 5.7 is truncated to 5 first, but on a bool it is logical and true becomes 0.
// neg of the most negative int32 has no positive counterpart and stays as it is.
INSTANTIATE_TEST_SUITE_P(Logic, VMOperatorTable, ::testing::ValuesIn(kLogic));

// Comparisons that involve a real treat a small difference as equality, and the ordered operators
// must agree with that. 0.1 + 0.2 is a little above 0.3 in binary, yet eq is true and gt is false;
// 2 ge 2.00000000001 is true though the left side is smaller by 1e-11. Int64 pairs must not be
// ordered by the sign of a subtraction: -9223372036854775807 minus 9223372036854775807 wraps to 2,
// which would make the smaller value look greater.
const OpCase kComparison[] = {
    {"0.1 + 0.2 == 0.3 within epsilon", "push.d 0.1\npush.d 0.2\nadd.d.d\npush.d 0.3\nset.d.d eq\nconv.b.v\nret.v",
     "bool 1", ""},
    {"0.1 + 0.2 > 0.3 is false", "push.d 0.1\npush.d 0.2\nadd.d.d\npush.d 0.3\nset.d.d gt\nconv.b.v\nret.v", "bool 0", ""},
    {"undefined == a number is false", "call.i vmtest_log 0\npush.d 1\nset.d.v eq\nconv.b.v\nret.v", "bool 0", ""},
    {"undefined != a number is true", "call.i vmtest_log 0\npush.d 1\nset.d.v ne\nconv.b.v\nret.v", "bool 1", ""},
    {"undefined == undefined", "call.i vmtest_log 0\ncall.i vmtest_log 0\nset.v.v eq\nconv.b.v\nret.v", "bool 1", ""},
    {"i < d", "push.i 1\npush.d 1.5\nset.d.i lt\nconv.b.v\nret.v", "bool 1", ""},
    {"l extremes do not overflow", "push.l -9223372036854775807\npush.l 9223372036854775807\nset.l.l lt\nconv.b.v\nret.v",
     "bool 1", ""},
    {"i >= b", "push.i 1\npush.b true\nset.b.i ge\nconv.b.v\nret.v", "bool 1", ""},
    {"\"10\" < \"9\" by bytes", "push.s \"10\"\npush.s \"9\"\nset.s.s lt\nconv.b.v\nret.v", "bool 1", ""},
    {"equal texts", "push.s \"ab\"\nconv.s.v\npush.s \"ab\"\nset.s.v eq\nconv.b.v\nret.v", "bool 1", ""},
    {"texts <=", "push.s \"b\"\npush.s \"a\"\nset.s.s le\nconv.b.v\nret.v", "bool 0", ""},
    {"a bool against a string", "push.b true\npush.s \"x\"\nset.s.b eq\nconv.b.v\nret.v", "bool 1", ""},
    {"a string against a number is only different",
     "push.s \"1\"\nconv.s.v\npush.d 1\nset.d.v ne\nconv.b.v\nret.v", "bool 1", ""},
    {"a variable real below an int", "push.d 0.5\nconv.d.v\npush.i 1\nset.i.v lt\nconv.b.v\nret.v", "bool 1", ""},
    {"a variable bool equals an int 1", "push.b true\nconv.b.v\npush.i 1\nset.i.v eq\nconv.b.v\nret.v", "bool 1", ""},
    {"a variable int32 within epsilon of a real",
     "push.i 2\nconv.i.v\ncall.i vmtest_int32 1\npush.d 2.00000000001\nset.d.v ge\nconv.b.v\nret.v", "bool 1", ""},
    {"NaN is neither below nor different", "push.d 0\npush.d 0\ndiv.d.d\npush.i 1\nset.i.d ne\nconv.b.v\nret.v",
     "bool 0", ""},
    {"int64 variable against a real", "push.i 3\nconv.i.v\ncall.i vmtest_int64 1\npush.d 3\nset.d.v eq\nconv.b.v\nret.v",
     "bool 1", ""},
};
// Values that have no order still get a fixed answer instead of an error. Undefined equals
// undefined and differs from a number, and the string "1" differs from the number 1. NaN against 1
// gives false for ne, whereas the C++ operator != gives true, so replacing the comparison with the
// plain operator would break that row. Strings compare byte by byte: "10" is below "9" because the
// character 1 comes before 9, whatever the numbers would say.
INSTANTIATE_TEST_SUITE_P(Comparison, VMOperatorTable, ::testing::ValuesIn(kComparison));

// The conversions matrix: each source type to each target type, read back as a value.
const OpCase kConversions[] = {
    {"d to f", "push.d 2.75\nconv.d.f\nconv.f.v\nret.v", "real 2.75", ""},
    {"d to i truncates", "push.d -2.75\nconv.d.i\nconv.i.v\nret.v", "real -2", ""},
    {"d to l", "push.d 2.75\nconv.d.l\nconv.l.v\nret.v", "int64 2", ""},
    {"d to b above 0.5", "push.d 0.6\nconv.d.b\nconv.b.v\nret.v", "bool 1", ""},
    {"d to b at 0.5", "push.d 0.5\nconv.d.b\nconv.b.v\nret.v", "bool 0", ""},
    {"d to v", "push.d 2.75\nconv.d.v\nret.v", "real 2.75", ""},
    {"d to s by %g", "push.d 2.75\nconv.d.s\nconv.s.v\nret.v", "string 2.75", ""},
    {"d to s of a large number", "push.d 1234567\nconv.d.s\nconv.s.v\nret.v", "string 1.23457e+006", ""},
    {"NaN to i", "push.d 0\npush.d 0\ndiv.d.d\nconv.d.i\nconv.i.v\nret.v", "real -2147483648", ""},
    {"f to d truncates to int32", "push.f 2.75\nconv.f.d\nconv.d.v\nret.v", "real 2", ""},
    {"f to i", "push.f 2.75\nconv.f.i\nconv.i.v\nret.v", "real 2", ""},
    {"f to l", "push.f -2.75\nconv.f.l\nconv.l.v\nret.v", "int64 -2", ""},
    {"f to b", "push.f 0.75\nconv.f.b\nconv.b.v\nret.v", "bool 1", ""},
    {"f to s", "push.f 2.5\nconv.f.s\nconv.s.v\nret.v", "string 2.5", ""},
    {"i to d", "push.i -3\nconv.i.d\nconv.d.v\nret.v", "real -3", ""},
    {"i to f", "push.i -3\nconv.i.f\nconv.f.v\nret.v", "real -3", ""},
    {"i to l sign-extends", "push.i -3\nconv.i.l\nconv.l.v\nret.v", "int64 -3", ""},
    {"i to b", "push.i -3\nconv.i.b\nconv.b.v\nret.v", "bool 0", ""},
    {"i to s by %d", "push.i -3\nconv.i.s\nconv.s.v\nret.v", "string -3", ""},
    {"l to d", "push.l 5\nconv.l.d\nconv.d.v\nret.v", "real 5", ""},
    {"l to f", "push.l 5\nconv.l.f\nconv.f.v\nret.v", "real 5", ""},
    {"l to i keeps the low 32 bits", "push.l 4294967301\nconv.l.i\nconv.i.v\nret.v", "real 5", ""},
    {"l to b", "push.l 1\nconv.l.b\nconv.b.v\nret.v", "bool 1", ""},
    {"l to v stays int64", "push.l 5\nconv.l.v\nret.v", "int64 5", ""},
    {"l to s by %lld", "push.l -9000000000\nconv.l.s\nconv.s.v\nret.v", "string -9000000000", ""},
    {"b to d", "push.b true\nconv.b.d\nconv.d.v\nret.v", "real 1", ""},
    {"b to f", "push.b false\nconv.b.f\nconv.f.v\nret.v", "real 0", ""},
    {"b to i", "push.b true\nconv.b.i\nconv.i.v\nret.v", "real 1", ""},
    {"b to l", "push.b true\nconv.b.l\nconv.l.v\nret.v", "int64 1", ""},
    {"b to v is a bool", "push.b true\nconv.b.v\nret.v", "bool 1", ""},
    {"b to s", "push.b false\nconv.b.s\nconv.s.v\nret.v", "string false", ""},
    // and.b.b sees the bool's own value: 1 only when it is 1.
    {"b to b is 1 or 0", "push.b 2\nconv.b.b\npush.b true\nand.b.b\nconv.i.v\nret.v", "real 1", ""},
    {"s to d by atof", "push.s \"12.5xyz\"\nconv.s.d\nconv.d.v\nret.v", "real 12.5", ""},
    {"s to f", "push.s \"12.5\"\nconv.s.f\nconv.f.v\nret.v", "real 12.5", ""},
    {"s to i by atoi", "push.s \"12.5\"\nconv.s.i\nconv.i.v\nret.v", "real 12", ""},
    {"s to i stops at the int32 range", "push.s \"99999999999\"\nconv.s.i\nconv.i.v\nret.v", "real 2147483647", ""},
    {"s to l", "push.s \"-12\"\nconv.s.l\nconv.l.v\nret.v", "int64 -12", ""},
    {"\"True\" to b", "push.s \"True\"\nconv.s.b\nconv.b.v\nret.v", "bool 0", ""},
    {"\"true\" to b", "push.s \"true\"\nconv.s.b\nconv.b.v\nret.v", "bool 1", ""},
    {"s to v", "push.s \"hi\"\nconv.s.v\nret.v", "string hi", ""},
    {"v real to i", "push.d 2.5\nconv.d.v\nconv.v.i\nconv.i.v\nret.v", "real 2", ""},
    {"v real to s", "push.d 2.5\nconv.d.v\nconv.v.s\nconv.s.v\nret.v", "string 2.5", ""},
    {"v string to s keeps the text", "push.s \"hi\"\nconv.s.v\nconv.v.s\nconv.s.v\nret.v", "string hi", ""},
    {"v string \"true\" to b", "push.s \"true\"\nconv.s.v\nconv.v.b\nconv.b.v\nret.v", "bool 1", ""},
    {"v int64 to d", "push.i 7\nconv.i.v\ncall.i vmtest_int64 1\nconv.v.d\nconv.d.v\nret.v", "real 7", ""},
    {"v undefined to b", "call.i vmtest_log 0\nconv.v.b\nconv.b.v\nret.v", "bool 0", ""},
    {"v array", "push.d 1\nconv.d.v\ncall.i vmtest_array 1\nconv.v.d\nconv.d.v\nret.v", "undefined",
     "DoConv :1: illegal array use"},
};
// The result depends on the pair of types, not only on the target. A float cell keeps its fraction
// on the way to a variable but loses it on the way to a d, so 2.75 becomes 2. A number is true
// only above 0.5, which makes both 0.5 and -3 false, and a string is true for "true" but not for
// "True". Int64 to int32 drops the high half: 4294967301 is 2^32 + 5 and gives 5, while atoi stops
// at 2147483647. %g keeps six significant digits, and the three-digit exponent in 1.23457e+006 is
// the form of older Microsoft runtimes.
INSTANTIATE_TEST_SUITE_P(Conversions, VMOperatorTable, ::testing::ValuesIn(kConversions));

// Operators that consume strings release them: the stored string keeps only its own reference.
TEST_F(VMTest, OperatorsReleaseTheStringsTheyConsume) {
    // The first line stores "ab" in global.s. Each of the next four pushes the variable again,
    // lets an operator or conversion consume it, and discards the result with popz, so no
    // temporary should outlive its line. They cover joining two variables, repeating the text
    // twice, comparing with a literal of the same text, and converting to a number. The last line
    // returns the string, which takes one more reference for the trip out.
    const char* listing =
        "push.s \"ab\"\npop.v.s global.s\n"
        "push.v global.s\npush.v global.s\nadd.v.v\npopz.v\n"
        "push.d 2\npush.v global.s\nconv.v.s\nmul.s.d\npopz.s\n"
        "push.v global.s\npush.s \"ab\"\nset.s.v eq\npopz.b\n"
        "push.v global.s\nconv.v.s\nconv.s.d\npopz.d\n"
        "push.v global.s\nret.v";
    // Stops the test when the listing does not assemble or load, as nothing after this line means
    // anything without a loaded block.
    ASSERT_TRUE(Load(Game({{"main", listing}})));
    // The value and the empty error come before the count on purpose: a run that faulted halfway
    // would skip some of the operators, and its count would prove nothing about them.
    EXPECT_EQ(RunMain(), "string ab");
    EXPECT_EQ(Error(), "");
    // global.s is the only global the listing names, so it is looked up in slot 0. A second
    // variable in the listing could move it.
    ScriptValue* stored = GlobalVariableObject->GetSlot(0);
    // Has to be fatal, since the next line follows str, which is a string pointer only when the
    // slot holds a string.
    ASSERT_EQ(stored->Kind(), VALUE_STRING);
    // A count above 1 means that some operator kept a reference it should have dropped, and the
    // string would never be freed. The reference of the returned value has to be gone as well by
    // now, RunMain having already turned it into text.
    EXPECT_EQ(stored->str->refCount, 1);
}

// Only the object model's reads leave a variable unset (scope -14 reads nothing); converting one
// throws a ReferenceError into the code's try hooks.
class VMConvertUnset : public VMTest {
protected:
    // Loads the listing as "main" with the object model started, then runs it and returns the
    // printed result. A failed load comes back as text because gtest's fatal assertions work only
    // in functions that return void; "load failed" matches no expected value, so the caller's
    // EXPECT_EQ reports it.
    std::string Run(const char* listing) {
        if (!LoadWith(Game({{"main", listing}}), vmtest::StartModel)) return "load failed";
        // The builtin objects are set up after the load and before the first instruction runs, so
        // the code finds them in place when a conversion throws.
        JS_InitBuiltinObjects();
        return RunMain();
    }
    // Undoes what Run set up, because the model's state is global and would otherwise carry over
    // to later tests in the same process. The script state goes first, then the base fixture is
    // torn down, and only then are the model's objects released.
    void TearDown() override {
        JS_ResetState();
        VMTest::TearDown();
        ObjectBase_ResetState();  // the model's builtin objects, which only the collector would free
        // Comes last, so that the steps above still run with the model on. Left on, it would
        // disturb tests that rely on its absence, such as ModelSemanticsWithoutTheModelEndTheFrame
        // below.
        ObjectModel_SetOn(false);
    }
};

// Expects the conversion to leave the normal path: the handler's result becomes the block's value,
// and nothing is reported as unhandled.
TEST_F(VMConvertUnset, TheCodesTryHookCatchesIt) {
    // The instructions after conv.v.d are the path without an exception: they remove the hook,
    // discard that call's result and return the number. If the conversion did not throw, the block
    // would return a real and the comparison below would fail.
    const std::string listing =
        vmtest::CatchingTheMessage("push.v -14.x\nconv.v.d\nconv.d.v\ncall.i @@try_unhook@@ 0\npopz.v\nret.v");
    // The handler sees the bare message. The "ReferenceError: " prefix appears only in the report
    // of an unhandled exception, as the next test shows.
    EXPECT_EQ(Run(listing.c_str()), "string DoConv :1: Could not find variable");
    EXPECT_EQ(Error(), "");
}

// With no handler the exception is reported and the code goes on with a blank cell of the target.
TEST_F(VMConvertUnset, WithoutAHandlerItIsReported) {
    // "real 0" shows that the frame survives: conv.v.d leaves a zero d cell, conv.d.v turns it
    // into a variable and ret.v returns it. This differs from converting an array, which fails
    // with "undefined" in the table above.
    EXPECT_EQ(Run("push.v -14.x\nconv.v.d\nconv.d.v\nret.v"), "real 0");
    // The result alone would look like a successful conversion of 0, so the report has to be
    // checked too.
    EXPECT_EQ(Error(), "Unable to find a handler for exception ReferenceError: DoConv :1: Could not find variable");
}

// Words that ask for the object model's semantics end their frame until the model is there.
TEST_F(VMTest, ModelSemanticsWithoutTheModelEndTheFrame) {
    // Uses the plain VMTest fixture, which is not asked to start the model here. The instruction
    // is given as a raw word, and the two pushed reals are there as its operands.
    ASSERT_TRUE(Load(Game({{"main", "push.d 1\npush.d 2\n.word 0x0C000100\nret.v"}})));
    // A frame that went on would reach ret.v and return a value from the stack; "undefined" shows
    // that it ended at the word.
    EXPECT_EQ(RunMain(), "undefined");
    // Looks for the phrase within the error instead of comparing the whole text, so the wording
    // around it may change. The full error is printed when the phrase is not found.
    EXPECT_NE(Error().find("needs the script object model"), std::string::npos) << Error();
}

}  // namespace
