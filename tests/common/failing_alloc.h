// An AllocBlock for tests, linked in place of the production one: it counts
// allocations and can make the N-th and every later one fail.
#pragma once

#include <cstddef>

namespace failing_alloc {

// From the call after `allowed` successful ones on, every allocation fails.
void FailAfter(std::size_t allowed);
// Every allocation of more than `bytes` fails, until Reset.
void FailAbove(std::size_t bytes);
// Back to never failing.
void Reset();
// Allocations answered since the last FailAfter or Reset.
std::size_t Calls();

// Runs `body` with every allocation succeeding, then again failing after
// 0, 1, 2, ... successful allocations until a run completes without reaching
// the failure; answers the number of allocation sites so exercised.
template <class Body>
std::size_t ForEachFailurePoint(Body body) {
    Reset();
    body(false);
    const std::size_t total = Calls();
    for (std::size_t n = 0; n < total; ++n) {
        FailAfter(n);
        body(true);
    }
    Reset();
    return total;
}

}  // namespace failing_alloc
