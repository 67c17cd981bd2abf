// Decoding three minutes of the game's music: whole from memory, as sounds decoded at start-up
// are, and a buffer at a time from a file, as the streaming threads read it; beside `oggdec`
// decoding the same file when it is installed. The counter "realtime" is how many seconds of
// sound each second of decoding gives.
//
// The three minutes are the game's first round theme repeated: its audio pages are copied round
// after round with their granule positions and sequence numbers moved on, so the stream is the
// encoder's own and only longer.
#include <benchmark/benchmark.h>

#include <ogg/ogg.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Bench_Report.h"
#include "audio/Audio_OggDecode.h"
#include "audio/Audio_Sound.h"
#include "core/Console.h"

extern char** environ;

namespace {

constexpr double kSeconds = 180.0;

struct LongOgg {
    std::vector<uint8_t> bytes;
    std::string path;
    double seconds = 0;
};

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutLE(uint8_t* at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = uint8_t(value >> (8 * i));
}

// The source's pages, each as its bytes.
std::vector<std::vector<uint8_t>> PagesOf(const std::vector<uint8_t>& source) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(source.size()));
    std::memcpy(buffer, source.data(), source.size());
    ogg_sync_wrote(&sync, long(source.size()));
    std::vector<std::vector<uint8_t>> pages;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        std::vector<uint8_t> bytes(page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
        pages.push_back(std::move(bytes));
    }
    ogg_sync_clear(&sync);
    return pages;
}

void Reseal(std::vector<uint8_t>& page) {
    ogg_page view{};
    view.header = page.data();
    view.header_len = 27 + page[26];
    view.body = page.data() + view.header_len;
    view.body_len = long(page.size()) - view.header_len;
    ogg_page_checksum_set(&view);
}

LongOgg MakeLongOgg() {
    const std::vector<std::vector<uint8_t>> pages = PagesOf(ReadAll(std::string(QX_SOURCE_DIR) + "/content/sounds/snd_track1.ogg"));
    LongOgg ogg;
    const auto granuleOf = [](const std::vector<uint8_t>& page) {
        int64_t granule = 0;
        std::memcpy(&granule, page.data() + 6, 8);
        return granule;
    };
    // The header pages end at granule 0; the identification header holds the rate.
    size_t headerPages = 0;
    while (headerPages < pages.size() && granuleOf(pages[headerPages]) == 0) ++headerPages;
    uint32_t rate = 0;
    std::memcpy(&rate, pages[0].data() + 27 + pages[0][26] + 12, 4);
    const int64_t roundGranule = granuleOf(pages.back());
    const int64_t target = int64_t(kSeconds * rate);
    for (size_t i = 0; i < headerPages; ++i) ogg.bytes.insert(ogg.bytes.end(), pages[i].begin(), pages[i].end());
    uint32_t sequence = uint32_t(headerPages);
    int64_t granule = 0;
    for (int64_t round = 0; granule < target; ++round) {
        for (size_t i = headerPages; i < pages.size() && granule < target; ++i) {
            std::vector<uint8_t> page = pages[i];
            // A page on which no packet ends has no granule position of its own.
            if (granuleOf(page) != -1) {
                granule = granuleOf(page) + round * roundGranule;
                PutLE(page.data() + 6, uint64_t(granule), 8);
            }
            PutLE(page.data() + 18, sequence++, 4);
            page[5] = uint8_t((page[5] & ~0x04) | (granule >= target ? 0x04 : 0));
            Reseal(page);
            ogg.bytes.insert(ogg.bytes.end(), page.begin(), page.end());
        }
    }
    ogg.seconds = double(granule) / rate;
    char path[] = "/tmp/qx_bench_oggXXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) {
        ogg.path = path;
        if (write(fd, ogg.bytes.data(), ogg.bytes.size()) != ssize_t(ogg.bytes.size())) ogg.path.clear();
        close(fd);
    }
    return ogg;
}

const LongOgg& Music() {
    static const LongOgg ogg = MakeLongOgg();
    return ogg;
}

class SilentConsole : public tagIConsole {
public:
    void Output(const char*, ...) override {}
};

void SetRealtime(benchmark::State& state, double seconds) {
    state.counters["realtime"] = benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["sound_s"] = seconds;
}

void BM_OggDecodeWhole(benchmark::State& state) {
    static SilentConsole silent;
    g_pDebugConsole = &silent;
    const LongOgg& ogg = Music();
    AudioSound sound;
    sound.fileName = "music.ogg";
    sound.compressedData = ogg.bytes.data();
    sound.compressedLength = uint32_t(ogg.bytes.size());
    for (auto _ : state) {
        OggPcm pcm;
        if (!Ogg_DecodeWhole(sound, pcm)) state.SkipWithError("the long stream did not decode");
        benchmark::DoNotOptimize(pcm.data.get());
    }
    SetRealtime(state, ogg.seconds);
}

void BM_OggStreamFromFile(benchmark::State& state) {
    const LongOgg& ogg = Music();
    std::vector<uint8_t> half(OGG_HALF_BYTES);
    for (auto _ : state) {
        SOggChannel channel;
        if (!Ogg_OpenFile(OS_OpenRegular(ogg.path.c_str()), ogg.path.c_str(), channel, nullptr))
            state.SkipWithError("the long stream did not open");
        while (Ogg_ReadPcm(channel, half.data(), OGG_HALF_BYTES) > 0) benchmark::DoNotOptimize(half.data());
    }
    SetRealtime(state, ogg.seconds);
}

bool OggdecInstalled() { return std::system("command -v oggdec >/dev/null 2>&1") == 0; }

// The same file through `oggdec` to nowhere, timed by the wall clock.
void BM_Oggdec(benchmark::State& state) {
    const LongOgg& ogg = Music();
    if (!OggdecInstalled()) {
        state.SkipWithError("oggdec is not installed (Debian package vorbis-tools)");
        return;
    }
    std::string program = "oggdec", quiet = "-Q", output = "-o", nowhere = "/dev/null", input = ogg.path;
    char* argv[] = {program.data(), quiet.data(), output.data(), nowhere.data(), input.data(), nullptr};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = -1;
        int status = 0;
        if (posix_spawnp(&pid, "oggdec", nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
            status != 0)
            state.SkipWithError("oggdec failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    SetRealtime(state, ogg.seconds);
}

}  // namespace

BENCHMARK(BM_OggDecodeWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggStreamFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Oggdec)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    Bench_MedianReporter reporter;
    Bench_Run(argc, argv, reporter);
    if (!Music().path.empty()) std::remove(Music().path.c_str());
    const auto& ns = reporter.nanoseconds;
    Bench_PrintRatios("oggdec time / our time, above 1 where we decode faster (0: oggdec not installed)",
                      {{"whole", Bench_Ratio(ns, "BM_Oggdec/manual_time", "BM_OggDecodeWhole")},
                       {"streamed", Bench_Ratio(ns, "BM_Oggdec/manual_time", "BM_OggStreamFromFile")}});
    return 0;
}
