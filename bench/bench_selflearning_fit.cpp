// The self-learning build-time fit over 1000, 2000 and 4000 measured platforms with every
// measure in use: one normal-equation build and one Cholesky a fit, so the time per record
// should stay flat as the records grow. The coefficients of a known linear model are checked
// to come back before anything is timed. No installed tool fits build times; the figure is
// time per record.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "machines/process/MCostFragments.h"
#include "ui/machines/buildtime/SelfLearningEstimate.h"

namespace {

buildtime::SelfLearningFit MakeFit(int records, std::vector<double>& truth)
{
    buildtime::SelfLearningFit fit;
    const int codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11};
    for (int& c : fit.column)
        c = buildtime::SelfLearningFit::kNotUsed;
    for (const int code : codes) {
        fit.used[code] = true;
        fit.column[code] = int(fit.codes.size());
        fit.codes.push_back(code);
    }
    fit.usedCount = int(fit.codes.size());
    std::mt19937 random(77);
    std::uniform_real_distribution<double> value(1.0, 500.0), coefficient(0.5, 20.0), noise(-0.01, 0.01);
    truth.assign(fit.codes.size(), 0.0);
    for (double& t : truth)
        t = coefficient(random);
    fit.rows.resize(size_t(records));
    for (PlateauRow& row : fit.rows) {
        double time = 0;
        for (size_t j = 0; j < fit.codes.size(); ++j) {
            const int code = fit.codes[j];
            row.values[code] = code == 0 ? 1.0 : value(random);
            time += truth[j] * row.values[code];
        }
        row.values[DependencyMeasuredTime] = time + noise(random);
    }
    return fit;
}

void BM_SelfLearningFit(benchmark::State& state)
{
    const int records = int(state.range(0));
    std::vector<double> truth;
    const buildtime::SelfLearningFit fit = MakeFit(records, truth);
    const std::vector<double> check = buildtime::FitCoefficients(fit);
    for (size_t j = 0; j < truth.size(); ++j) {
        if (check.size() != truth.size() || std::fabs(check[j] - truth[j]) > 1e-3 * std::fabs(truth[j]) + 1e-2) {
            state.SkipWithError("the fit does not find the model's coefficients");
            return;
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(buildtime::FitCoefficients(fit));
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["per_record"] =
        benchmark::Counter(double(records), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_SelfLearningFit)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);
