#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ChDatabase.h"
#include "NameRomanisation.h"
#include "NameSampler.h"

namespace quorvel::bench {
namespace {

// Enough names to average over the table's syllable lengths while the sample
// stays in the processor's caches.
constexpr int kSampleSize = 4096;

struct NameShape {
    int minCharacters, maxCharacters, unknownPercent;
};
constexpr NameShape kSingleCharacters{1, 1, 5};
constexpr NameShape kShortNames{2, 2, 0};
constexpr NameShape kLongNames{4, 4, 0};
// The mix of the generated source files.
constexpr NameShape kMixedNames{2, 4, 5};

std::vector<std::string> SampleNames(NameShape shape) {
    NameSampler sampler(7, shape.minCharacters, shape.maxCharacters, shape.unknownPercent);
    std::vector<std::string> names;
    for (int i = 0; i < kSampleSize; ++i) names.push_back(sampler.NextName());
    return names;
}

void BM_ChToPinyin(benchmark::State& state) {
    const std::vector<std::string> characters = SampleNames(kSingleCharacters);
    LoadChDatabase();
    for (auto _ : state)
        for (const std::string& ch : characters) benchmark::DoNotOptimize(ChToPinyin(ch));
    state.SetItemsProcessed(state.iterations() * kSampleSize);
}
BENCHMARK(BM_ChToPinyin);

void BM_ConvertName(benchmark::State& state, NameFormat format, NameShape shape) {
    const std::vector<std::string> names = SampleNames(shape);
    LoadChDatabase();
    for (auto _ : state)
        for (const std::string& name : names) benchmark::DoNotOptimize(ConvertName(name, format));
    state.SetItemsProcessed(state.iterations() * kSampleSize);
}
BENCHMARK_CAPTURE(BM_ConvertName, zizhou_fang_mixed, 0, kMixedNames);
BENCHMARK_CAPTURE(BM_ConvertName, fang_zizhou_mixed, 6, kMixedNames);
BENCHMARK_CAPTURE(BM_ConvertName, FANG_Zizhou_mixed, 8, kMixedNames);
BENCHMARK_CAPTURE(BM_ConvertName, fang_zizhou_short, 6, kShortNames);
BENCHMARK_CAPTURE(BM_ConvertName, fang_zizhou_long, 6, kLongNames);

// The batch run's inner loop: one NameWriter for many names, no allocation.
void BM_NameWriter(benchmark::State& state, NameFormat format, NameShape shape) {
    const std::vector<std::string> names = SampleNames(shape);
    const NameWriter writer(format);
    std::vector<char> out(ConvertedNameCapacity(2 * shape.maxCharacters));
    for (auto _ : state)
        for (const std::string& name : names) benchmark::DoNotOptimize(writer.Write(name, out.data()));
    state.SetItemsProcessed(state.iterations() * kSampleSize);
}
BENCHMARK_CAPTURE(BM_NameWriter, fang_zizhou_mixed, 6, kMixedNames);
BENCHMARK_CAPTURE(BM_NameWriter, fang_zizhou_short, 6, kShortNames);
BENCHMARK_CAPTURE(BM_NameWriter, fang_zizhou_long, 6, kLongNames);

}  // namespace
}  // namespace quorvel::bench
