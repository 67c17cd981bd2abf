/*
 * Parses short text lists of names, argument counts and flags into rows, and compares them with
 * consecutive entries of the builtin table. ExpectRegisteredRows returns the index it stopped at,
 * so one family's check can start where the last ended.
 */
#include "common/Test_RegistrationRows.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/Code_Builtins.h"

namespace qxtest {

std::vector<RegistrationRow> RegistrationRows(const std::vector<const char*>& groups) {
    std::vector<RegistrationRow> rows;
    for (const char* group : groups) {
        std::istringstream in(group);
        for (std::string item; std::getline(in, item, ',');) {
            std::istringstream fields(item);
            RegistrationRow row;
            // Both "a 1 0" and " b -1 0" parse, as >> skips leading spaces; a row that fails is
            // reported and still added, keeping the later rows' positions.
            if (!(fields >> row.name >> row.argCount >> row.flag)) ADD_FAILURE() << "a row that does not read: " << item;
            rows.push_back(row);
        }
    }
    return rows;
}

int32_t ExpectRegisteredRows(int32_t first, const std::vector<RegistrationRow>& rows) {
    const BuiltinTable& table = Code_Function_Table();
    int32_t at = first;
    for (const RegistrationRow& row : rows) {
        // Checked before every access, so a short table fails the test instead of being read past
        // its end.
        if (at < 0 || at >= table.count) {
            ADD_FAILURE() << "the table ends before " << row.name;
            return at;
        }
        const BuiltinFunction& entry = table.entries[at++];
        EXPECT_EQ(entry.name, row.name) << "at index " << at - 1;
        EXPECT_EQ(entry.argCount, row.argCount) << row.name;
        EXPECT_EQ(entry.flag, row.flag) << row.name;
        EXPECT_NE(entry.routine, nullptr) << row.name;
    }
    return at;
}

int32_t RegisteredIndex(const char* name) {
    const BuiltinTable& table = Code_Function_Table();
    for (int32_t i = 0; i < table.count; ++i)
        if (std::string(table.entries[i].name) == name) return i;
    return -1;
}

}  // namespace qxtest
