/*
 * Summarizes repeated measurements and prints each figure as one line on stdout. Sample holds the
 * raw values. Median goes through Quantile, which sorts a fresh copy on every call, while Low and
 * High scan the values; all of them return 0 for an empty set. PrintFigure sets a client sample
 * beside its floor and their ratio, and PrintPairedRatio reports per-round ratios by median and
 * quartiles. Each printer falls back to PrintNotMeasured when there are no values, and flushes so
 * every line shows as soon as it is made.
 */
#include "figures.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace {

std::vector<double> Sorted(const std::vector<double>& values) {
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

}  // namespace

double Sample::Median() const { return Quantile(0.5); }

// Linear between the two nearest ranks.
double Sample::Quantile(double fraction) const {
  if (values.empty()) return 0;
  const std::vector<double> sorted = Sorted(values);
  // The rank counts from 0 to size-1; with 5 values and fraction 0.3 the rank is 1.2, so the
  // result is sorted[1] + 0.2 * (sorted[2] - sorted[1]).
  const double rank = fraction * static_cast<double>(sorted.size() - 1);
  const std::size_t below = static_cast<std::size_t>(rank);
  // Fraction 1, or a single value, puts below on the last index, which has no upper neighbour.
  if (below + 1 >= sorted.size()) return sorted.back();
  return sorted[below] + (rank - static_cast<double>(below)) * (sorted[below + 1] - sorted[below]);
}

double Sample::Low() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }

double Sample::High() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }

void PrintFigure(const std::string& figure, const Sample& client, const Sample& floor, const char* unit) {
  if (client.values.empty()) {
    PrintNotMeasured(figure, "no reading");
    return;
  }
  // A floor median of 0, which includes an empty floor, gives a ratio of 0 rather than a division
  // by zero.
  const double ratio = floor.Median() != 0 ? client.Median() / floor.Median() : 0;
  std::printf("%-48s | %10.3f %s (%.3f-%.3f, n=%zu) | %10.3f %s (%.3f-%.3f, n=%zu) | %.3f", figure.c_str(),
              client.Median(), unit, client.Low(), client.High(), client.values.size(), floor.Median(), unit,
              floor.Low(), floor.High(), floor.values.size(), ratio);
  // Delays from outside only ever add, so the fast end of a set is the surest view of a cost.
  if (client.values.size() >= 10 && floor.values.size() >= 10) {
    const double clientFast = client.Quantile(0.1);
    const double floorFast = floor.Quantile(0.1);
    std::printf(" | tenth percentiles %.3f / %.3f = %.3f", clientFast, floorFast, clientFast / floorFast);
  }
  std::printf("\n");
  // When BENCH_VALUES is set, the raw values of both samples follow on indented lines, one decimal
  // each.
  if (GetEnvironmentVariableA("BENCH_VALUES", nullptr, 0) > 0) {
    for (const Sample* sample : {&client, &floor}) {
      std::printf("    %s:", sample == &client ? "client" : "floor");
      for (double value : sample->values) std::printf(" %.1f", value);
      std::printf("\n");
    }
  }
  std::fflush(stdout);
}

void PrintPairedRatio(const std::string& figure, const Sample& ratios) {
  if (ratios.values.empty()) {
    PrintNotMeasured(figure, "no reading");
    return;
  }
  std::printf("%-48s | median of per-round ratios %.3f (quartiles %.3f-%.3f, n=%zu)\n", figure.c_str(),
              ratios.Median(), ratios.Quantile(0.25), ratios.Quantile(0.75), ratios.values.size());
  std::fflush(stdout);
}

void PrintValue(const std::string& figure, double value, const char* unit) {
  std::printf("%-48s | %10.3f %s\n", figure.c_str(), value, unit);
  std::fflush(stdout);
}

void PrintNotMeasured(const std::string& figure, const std::string& reason) {
  std::printf("%-48s | not measured: %s\n", figure.c_str(), reason.c_str());
  std::fflush(stdout);
}
