#pragma once

// Medians, spreads and ratios of repeated measurements, printed one figure a line.

#include <string>
#include <vector>

struct Sample {
  std::vector<double> values;
  double Median() const;
  double Low() const;
  double High() const;
  double Quantile(double fraction) const;  // 0.25, 0.75: the quartiles
};

// "figure | client median (spread) | floor median (spread) | ratio | tenth percentiles and their
// ratio" (the last with 10 or more values each); not measured without client values
void PrintFigure(const std::string& figure, const Sample& client, const Sample& floor, const char* unit);
// "figure | median of per-round ratios (quartiles, n)": each round's client start against the
// floor started in the same round, so that a slow moment of the machine cancels out.
void PrintPairedRatio(const std::string& figure, const Sample& ratios);
void PrintValue(const std::string& figure, double value, const char* unit);
// "figure | not measured: reason"
void PrintNotMeasured(const std::string& figure, const std::string& reason);
