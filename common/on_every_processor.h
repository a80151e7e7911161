// Work spread over the machine's processors.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace zoreva {

// Runs work(i) for every i below count, each on whichever thread is free first, on as many
// threads as the machine has processors (never more than there is work); returns when all
// are done. work must be safe to run on several threads at once.
template <typename Work>
void OnEveryProcessor(std::size_t count, Work work) {
  const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1,
                                                      std::max<std::size_t>(count, 1));
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i; (i = next++) < count;) work(i);
  };
  std::vector<std::jthread> pool;
  for (std::size_t i = 1; i < threads; ++i) pool.emplace_back(worker);
  worker();
}

}  // namespace zoreva
