// bench/benchRegistry.h: how a benchmark file registers its pairs. A pair is named
// <operation>/<input>/<side>: add() registers one side, row() puts the pair in the
// final table of lxu time over its peer's, and goal() sets a ceiling on that ratio.
// lxuBench.cpp's main prints both tables after the runs.
#ifndef LXU_BENCH_REGISTRY_H
#define LXU_BENCH_REGISTRY_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lxu.h"

namespace lxubench {

// One row of the final table: the lxu run of an operation on an input and one peer.
struct Row {
  std::string key;  // <operation>/<input>
  std::string peer; // the side compared with lxu
  std::string work; // what one iteration does
};

// A ceiling on the ratio of one row: lxu's time over its peer's.
struct Goal {
  std::string key;
  std::string peer;
  double most;
};

inline std::vector<Row> gRows;
inline std::vector<Goal> gGoals;

template <class Fn>
void add(const std::string &key, const std::string &side, std::int64_t itemsPerIteration, Fn fn) {
  benchmark::RegisterBenchmark((key + "/" + side).c_str(),
                               [fn, itemsPerIteration](benchmark::State &state) {
                                 for (auto _ : state) fn();
                                 state.SetItemsProcessed(state.iterations() * itemsPerIteration);
                               })
      ->Unit(benchmark::kNanosecond);
}

inline void row(const std::string &key, const std::string &peer, const std::string &work) {
  gRows.push_back({key, peer, work});
}

inline void goal(const std::string &key, const std::string &peer, double most) {
  gGoals.push_back({key, peer, most});
}

// Registration entries of the other benchmark files, called by main in this order.
void registerNumberBenchmarks(lxuContext *ctx); // numberBench.cpp
void registerXmlBenchmarks(lxuContext *ctx);    // xmlBench.cpp
void registerCharsetBenchmarks(lxuContext *ctx); // charsetBench.cpp
void registerMessageBenchmarks();                 // messageBench.cpp

} // namespace lxubench

#endif // LXU_BENCH_REGISTRY_H
