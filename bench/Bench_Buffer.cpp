// Buffer writes and reads of every data type, against two floors that move the same bytes: one
// memcpy per value (a call with the value's length, as a buffer write of a runtime type is) and
// one memcpy of the whole block. Medians of five runs; the last line gives, for each fixed-size
// type, the per-value floor's time over the buffer's (1 would be the floor itself).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Bench_Report.h"
#include "data/Buffer_Core.h"

namespace {
constexpr int32_t kValues = 4096;

// The operand each data type is written with, and the bytes one value takes.
BufferOperand OperandFor(int32_t type) {
    switch (type) {
        case buffer_f32: return BufferOperand::OfFloat(1.25f);
        case buffer_f64: return BufferOperand::OfReal(1.25);
        case buffer_string:
        case buffer_text: return BufferOperand::OfText("word");
        default: return BufferOperand::OfInteger(0x5A);
    }
}

int32_t BytesPerValue(int32_t type) {
    if (type == buffer_string) return 5;
    if (type == buffer_text) return 4;
    return Buffer_TypeSize(type);
}

const char* TypeName(int32_t type) {
    static const char* const kNames[] = {"",    "u8",   "s8",  "u16",  "s16",    "u32", "s32",
                                         "f16", "f32",  "f64", "bool", "string", "u64", "text"};
    return kNames[type];
}

void SetCounters(benchmark::State& state, int32_t type, int32_t bytesPerValue) {
    state.SetLabel(TypeName(type));
    state.SetItemsProcessed(state.iterations() * kValues);
    state.SetBytesProcessed(state.iterations() * kValues * int64_t(bytesPerValue));
}

void BM_BufferWrite(benchmark::State& state) {
    const auto type = int32_t(state.range(0));
    Buffer_Standard b(kValues * BytesPerValue(type), buffer_fixed, 1);
    const BufferOperand value = OperandFor(type);
    for (auto _ : state) {
        b.Seek(0, 0);
        for (int32_t i = 0; i < kValues; ++i) b.Write(type, value);
        benchmark::DoNotOptimize(b.m_pData);
        benchmark::ClobberMemory();
    }
    SetCounters(state, type, BytesPerValue(type));
}

void BM_BufferRead(benchmark::State& state) {
    const auto type = int32_t(state.range(0));
    // A text reads up to the next zero byte, so texts are laid down with their terminators.
    const int32_t written = type == buffer_text ? buffer_string : type;
    Buffer_Standard b(kValues * BytesPerValue(written), buffer_fixed, 1);
    const BufferOperand value = OperandFor(written);
    for (int32_t i = 0; i < kValues; ++i) b.Write(written, value);
    BufferReadResult out;
    for (auto _ : state) {
        b.Seek(0, 0);
        for (int32_t i = 0; i < kValues; ++i) b.Read(type, out);
        benchmark::DoNotOptimize(out);
    }
    SetCounters(state, type, BytesPerValue(written));
}

// The floor: the same bytes moved by one memcpy per value.
void BM_Memcpy(benchmark::State& state) {
    const auto type = int32_t(state.range(0));
    const int32_t n = BytesPerValue(type);
    std::vector<uint8_t> block(size_t(kValues) * size_t(n));
    const char source[8] = {0x5A, 0, 0, 0, 0, 0, 0, 0};
    for (auto _ : state) {
        uint8_t* at = block.data();
        for (int32_t i = 0; i < kValues; ++i, at += n) std::memcpy(at, source, size_t(n));
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, type, n);
}

// The other floor: the same bytes in one memcpy.
void BM_MemcpyBulk(benchmark::State& state) {
    const auto type = int32_t(state.range(0));
    const size_t bytes = size_t(kValues) * size_t(BytesPerValue(type));
    std::vector<uint8_t> source(bytes, 0x5A), block(bytes);
    for (auto _ : state) {
        std::memcpy(block.data(), source.data(), bytes);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, type, BytesPerValue(type));
}

constexpr int32_t kFixedTypes[] = {buffer_u8,  buffer_s8,  buffer_u16, buffer_s16,  buffer_u32,
                                   buffer_s32, buffer_f32, buffer_f64, buffer_bool, buffer_u64};

void EveryType(benchmark::internal::Benchmark* b) {
    for (int32_t type : {buffer_u8, buffer_s8, buffer_u16, buffer_s16, buffer_u32, buffer_s32, buffer_f32, buffer_f64,
                         buffer_bool, buffer_string, buffer_u64, buffer_text}) {
        b->Arg(type);
    }
}
}  // namespace

BENCHMARK(BM_BufferWrite)->Apply(EveryType);
BENCHMARK(BM_BufferRead)->Apply(EveryType);
BENCHMARK(BM_Memcpy)->Apply(EveryType);
BENCHMARK(BM_MemcpyBulk)->Apply(EveryType);

int main(int argc, char** argv) {
    Bench_MedianReporter reporter;
    Bench_Run(argc, argv, reporter);
    std::vector<std::pair<std::string, double>> ratios;
    for (const char* op : {"Write", "Read"}) {
        for (int32_t type : kFixedTypes) {
            const std::string arg = "/" + std::to_string(type);
            ratios.emplace_back(std::string(op == std::string("Write") ? "write " : "read ") + TypeName(type),
                                Bench_Ratio(reporter.nanoseconds, "BM_Memcpy" + arg, "BM_Buffer" + std::string(op) + arg));
        }
    }
    Bench_PrintRatios("per-value memcpy time / buffer time, fixed-size types", ratios);
    return 0;
}
