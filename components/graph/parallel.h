#pragma once

#include <cstddef>
#include <functional>

// Calls work(k) for every k in [0, count), spread over the machine's cores when `large` says
// the work pays for threads, else in turn on the calling thread. Every call has returned when
// this does; the calls must touch nothing they share but what they only read.
void RunInParallel(std::size_t count, bool large, const std::function<void(std::size_t)>& work);
