#include "core/Math_Real.h"

#include <algorithm>
#include <cmath>

#include "core/Value_Convert.h"

double Math_Round(double x) { return double(Value_RealToInt32(std::nearbyint(x))); }

double Math_Sign(double x) { return x > 0.0 ? 1.0 : x == 0.0 ? 0.0 : -1.0; }

double Math_Frac(double x) {
    double whole;
    return std::modf(x, &whole);
}

double Math_Log2(double x) { return std::log(x) / std::log(2.0); }

double Math_LogN(double n, double x) { return std::log(x) / std::log(n); }

int32_t Math_PickIndex(const double* numbers, int32_t count, bool largest) {
    int32_t best = 0;
    for (int32_t i = 1; i < count; ++i) {
        if (largest ? numbers[i] > numbers[best] : numbers[i] < numbers[best]) best = i;
    }
    return best;
}

double Math_Mean(const double* numbers, int32_t count) {
    if (count <= 0) return 0.0;
    double sum = 0.0;
    for (int32_t i = 0; i < count; ++i) sum += numbers[i];
    return sum / count;
}

double Math_Median(double* numbers, int32_t count) {
    if (count <= 0) return 0.0;
    // A strict weak order even with NaNs among the numbers, which plain < is not: sorting with
    // it could run past the ends.
    std::sort(numbers, numbers + count, [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
    return numbers[count / 2];
}

double Math_Clamp(double x, double low, double high) {
    const double m = x > low ? x : low;
    return high < m ? high : m;
}

double Math_Lerp(double a, double b, double t) { return a + t * (b - a); }

double Math_Dot(const double* a, const double* b, int32_t n) {
    // Starting from the first product keeps the sign of a negative zero.
    double sum = a[0] * b[0];
    for (int32_t k = 1; k < n; ++k) sum += a[k] * b[k];
    return sum;
}
