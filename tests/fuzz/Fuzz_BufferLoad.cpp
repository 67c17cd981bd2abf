// Loads arbitrary bytes as a buffer file and reads them back every way scripts can: typed reads
// of every data type, texts, peeks, seeks, copies, fills, digest ranges, and the stdio-like
// file layer's characters and numbers. The first four bytes choose the buffer's kind,
// alignment and offsets; the rest is the file.
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Fuzz_Support.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "data/Buffer_Core.h"
#include "data/LoadSave_FOpen.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"
#include "os/OS_Files.h"

namespace {
void Check(bool condition) {
    if (!condition) __builtin_trap();
}

volatile uint32_t g_sink;

void Touch(const BufferReadResult& r) {
    if (r.kind != BufferReadResult::Text) return;
    uint32_t sum = 0;
    for (int32_t i = 0; i < r.textLength; ++i) sum += uint8_t(r.text[i]);
    g_sink = sum;
}

void Absorb(void*, const uint8_t* bytes, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; ++i) sum += bytes[i];
    g_sink = sum;
}

void ReadEverything(IBuffer& b, int32_t dataType) {
    b.Seek(0, 0);
    // Wrap buffers never run out, so the reads are bounded.
    for (int32_t i = 0; i < 2 * b.m_size + 4; ++i) {
        BufferReadResult r;
        int32_t code = b.Read(dataType, r);
        Touch(r);
        if (code != BUFFER_OK && r.real == BUFFER_READ_OUTSIDE) break;
        Check(b.m_cursor >= 0);
    }
}

void ExerciseFile(const char* name) {
    BufferFile* f = BufferFile_Open(name, "rt");
    Check(f != nullptr);
    for (int32_t i = 0; i < f->buffer->m_size + 2 && !BufferFile_Eof(f); ++i) {
        double value = 0;
        if (BufferFile_ReadReal(f, &value) == 0) {
            BufferFile_Eol(f);
            BufferFile_Getc(f);
        }
    }
    char bytes[16];
    BufferFile_Seek(f, 3, 2);
    Check(BufferFile_Read(bytes, 1, sizeof(bytes), f) <= 3);
    BufferFile_Close(f);
}

// One seed per buffer kind, each with its own alignment and offsets, over a file of numbers,
// texts, line ends and binary values, so that the first runs already reach every kind of read.
fuzzsupport::Seeds KindSeeds() {
    using namespace std::string_literals;
    const std::string file = "12 -3.5e2\r\n0x1F text\n\0\xFF\x7F\x80\x01\x02\x03\x04 end"s;
    fuzzsupport::Seeds seeds;
    for (char kind = 0; kind < 5; ++kind) {
        const std::string header = {kind, char(1 << kind), char(kind - 2), char(3 - kind)};
        seeds.emplace_back("kind" + std::to_string(int(kind)), header + file);
    }
    return seeds;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Console_SetEcho(false);
    fuzzsupport::Plant(argc, argv, KindSeeds());
    fuzzsupport::SaveArea();
    const std::string bundle = OS_TempDirectory() + "/bundle";
    mkdir(bundle.c_str(), 0700);
    LoadSave_SetBundleDirectory(bundle);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 20)) return 0;
    const int32_t kind = data[0] % 5;
    const int32_t alignment = data[1];
    const int32_t srcOffset = int8_t(data[2]);
    const int32_t dstOffset = int8_t(data[3]);
    const uint8_t* payload = data + 4;
    const auto length = int32_t(size - 4);

    const char* name = "fuzz/input.bin";
    Check(LoadSave_WriteFile(name, payload, length));

    // A size-0 grow buffer takes the whole file, byte for byte.
    IBuffer whole;
    Check(whole.Load(name, 0, -1, 0));
    Check(whole.m_size == length);
    Check(length == 0 || std::memcmp(whole.m_pData, payload, size_t(length)) == 0);

    IBuffer* b = kind == buffer_fast ? static_cast<IBuffer*>(new Buffer_Fast(length % 97, alignment))
                                     : new Buffer_Standard(length % 97, kind, alignment);
    b->Load(name, srcOffset, -1, dstOffset);
    Check(b->m_usedSize >= 0 && b->m_usedSize <= b->m_size);
    for (int32_t type = 0; type <= 14; ++type) ReadEverything(*b, type);
    for (int32_t i = 0; i + 1 < length && i < 64; i += 2) {
        BufferReadResult r;
        b->Peek(int8_t(payload[i]) * 3, payload[i + 1] % 15, r);
        b->Seek(payload[i] % 3, int8_t(payload[i + 1]));
    }
    char* text = b->ReadString();
    MemoryManager_Free(text);

    Buffer_Standard target(length % 13, (kind + 1) % 5 == buffer_fast ? buffer_fixed : (kind + 1) % 5, 4);
    b->Copy(srcOffset, dstOffset, &target, srcOffset * 7);
    whole.Copy(dstOffset, -1, b, srcOffset);
    b->Fill(dstOffset, srcOffset * 5, 1 + (length % 13), BufferOperand::OfInteger(srcOffset), data[0] & 1);
    b->ForEachDigestPiece(srcOffset, dstOffset * 11, Absorb, nullptr);
    Check(b->m_usedSize >= 0 && b->m_usedSize <= b->m_size);
    delete b;

    ExerciseFile(name);
    return 0;
}
