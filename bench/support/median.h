#pragma once

// The benchmarks' figures are medians of several runs.

#include <algorithm>
#include <vector>

namespace bench {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The median of one figure over the runs.
template<typename Figures>
double medianOf(const std::vector<Figures> &runs, double Figures::*field)
{
    std::vector<double> v;
    v.reserve(runs.size());
    for (const Figures &f : runs)
        v.push_back(f.*field);
    return median(v);
}

} // namespace bench
