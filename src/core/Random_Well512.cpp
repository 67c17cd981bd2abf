#include "core/Random_Well512.h"

namespace {

constexpr uint32_t kMaskCurrent = 0xDA442D24u;
constexpr uint32_t kMaskOld = 0xDA442D20u;

struct RandomState {
    uint32_t words[16];
    uint32_t index;
    int32_t seed;
    uint32_t mask;
};

// The seeding steps the classic C library generator and keeps its top 15 bits; the shift is an
// arithmetic one on the signed 32-bit product, as the stored game sequences were made with it.
constexpr void SeedWords(RandomState& s, int32_t seed) {
    s.seed = seed;
    int32_t x = seed;
    for (uint32_t& word : s.words) {
        int32_t stepped = int32_t(uint32_t(x) * 214013u + 2531011u);
        x = (stepped >> 16) & 0x7FFFFFFF;
        word = uint32_t(x);
    }
    s.index = 0;
}

constexpr RandomState StartState() {
    RandomState s{};
    s.mask = kMaskCurrent;
    SeedWords(s, 0);
    return s;
}

constinit RandomState g_random = StartState();

}  // namespace

void Random_Seed(int32_t seed) { SeedWords(g_random, seed); }

int32_t Random_GetSeed() { return g_random.seed; }

void Random_SetOldVersion(bool old) { g_random.mask = old ? kMaskOld : kMaskCurrent; }

uint32_t Random_Next() {
    uint32_t* s = g_random.words;
    uint32_t i = g_random.index;
    uint32_t a = s[i];
    uint32_t c = s[(i + 13) & 15];
    uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = s[(i + 9) & 15];
    c ^= c >> 11;
    a = s[i] = b ^ c;
    uint32_t d = a ^ ((a << 5) & g_random.mask);
    i = (i + 15) & 15;
    a = s[i];
    s[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    g_random.index = i;
    return s[i];
}

double Random_Real(double x) { return double(Random_Next()) * 2.3283064365386963e-10 * x; }

uint32_t Random_Int(int32_t x) {
    uint32_t r = Random_Next();
    // Unsigned negation gives |INT_MIN| = 2^31 without overflow.
    uint32_t modulus = x < 0 ? 0u - uint32_t(x) : uint32_t(x);
    return modulus == 0 ? 0 : r % modulus;
}

void Random_Reset() { g_random = StartState(); }
