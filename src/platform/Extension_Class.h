// The records of the data image's extension packages: a package is a named set of files, a file
// (a native library, or a placeholder for another platform's file) provides functions that
// scripts call by name.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Kinds of extension file.
inline constexpr int32_t EXTENSION_FILE_DLL = 1;
inline constexpr int32_t EXTENSION_FILE_PLACEHOLDER = 4;
// Argument and result types of extension functions.
inline constexpr int32_t EXTENSION_TYPE_STRING = 1;
inline constexpr int32_t EXTENSION_TYPE_REAL = 2;

class CExtensionFunction {
public:
    static constexpr int32_t kStoredArgTypes = 16;

    CExtensionFunction() { m_argTypes.fill(EXTENSION_TYPE_REAL); }
    virtual ~CExtensionFunction() = default;

    // The type of argument i; real past the sixteenth, whose types are not kept.
    int32_t GetArgType(int32_t i) const {
        return i >= 0 && i < kStoredArgTypes ? m_argTypes[size_t(i)] : EXTENSION_TYPE_REAL;
    }

    std::string m_name;          // the name scripts use
    std::string m_externalName;  // the name the library exports
    int32_t m_kind = 0;          // calling kind: 12, or another value
    int32_t m_id = 0;
    int32_t m_argCount = -1;  // -1 until loaded
    std::array<int32_t, kStoredArgTypes> m_argTypes;
    int32_t m_returnType = EXTENSION_TYPE_REAL;
};

class CExtensionFile {
public:
    virtual ~CExtensionFile() = default;
    // Makes `count` functions with their defaults, replacing any held.
    void SetFunctionCount(uint32_t count);

    std::string m_fileName;
    int32_t m_kind = 0;
    std::string m_initName;
    std::string m_finalName;
    std::vector<std::unique_ptr<CExtensionFunction>> m_functions;
};

class CExtensionPackage {
public:
    // Named "temp%d" (a random number below 999) until its name is loaded.
    CExtensionPackage();
    virtual ~CExtensionPackage() = default;
    // Makes `count` empty files, replacing any held.
    void SetFileCount(uint32_t count);

    std::string m_second;  // kept, not used
    std::string m_name;
    std::string m_third;   // kept, not used
    std::vector<std::unique_ptr<CExtensionFile>> m_files;
};
