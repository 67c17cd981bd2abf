// A builtin family's registration as its tables give it, held against the builtin table: every
// row's name, argument count and flag, in order, so a dropped, moved or misspelt name fails.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qxtest {

struct RegistrationRow {
    std::string name;
    int32_t argCount = 0;
    int32_t flag = 0;
};

// Rows written "name count flag, name count flag, ..." (a count of -1 takes any number); the
// texts of several groups are joined in order.
std::vector<RegistrationRow> RegistrationRows(const std::vector<const char*>& groups);

// Expects the builtin table to hold `rows` in order from index `first` on, and returns the index
// after the last of them.
int32_t ExpectRegisteredRows(int32_t first, const std::vector<RegistrationRow>& rows);

// The index of a registered name, or -1.
int32_t RegisteredIndex(const char* name);

}  // namespace qxtest
