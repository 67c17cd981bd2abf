/*
 * Makes the default records that loading fills in: a package's files and a file's functions, each
 * set by count, and a package's temporary name.
 */
#include "platform/Extension_Class.h"

#include "core/Random_Well512.h"

namespace {
template <typename T>
void MakeEach(std::vector<std::unique_ptr<T>>& items, uint32_t count) {
    // Destroys the old items, so pointers to them end here.
    items.clear();
    items.reserve(count);
    for (uint32_t i = 0; i < count; ++i) items.push_back(std::make_unique<T>());
}
}  // namespace

void CExtensionFile::SetFunctionCount(uint32_t count) { MakeEach(m_functions, count); }

CExtensionPackage::CExtensionPackage() : m_name("temp" + std::to_string(Random_Int(999))) {}

void CExtensionPackage::SetFileCount(uint32_t count) { MakeEach(m_files, count); }
