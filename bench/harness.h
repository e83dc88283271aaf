// A small timed harness: each benchmark registers itself and reports rows of figures.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Row {
    std::string name;
    std::string figure;  // e.g. "0.042 ms median, 0.110 ms p99"
};

using Report = std::vector<Row>;
using BenchFn = std::function<void(Report&)>;

// Registers `fn` under `name`; used through a static Registrar in each benchmark file.
void add(const std::string& name, BenchFn fn);

struct Registrar {
    Registrar(const std::string& name, BenchFn fn) { add(name, std::move(fn)); }
};

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Median and 99th percentile of samples in milliseconds.
struct Summary {
    double median = 0, p99 = 0, max = 0;
};

inline Summary summarise(std::vector<double> samples) {
    Summary s;
    if (samples.empty()) return s;
    std::sort(samples.begin(), samples.end());
    s.median = samples[samples.size() / 2];
    s.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    s.max = samples.back();
    return s;
}

std::string format_ms(double ms);

}  // namespace bench
