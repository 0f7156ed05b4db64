/*
 * Walks the call log once through a chain of landmarks, each search starting where the one before
 * it ended, and turns the gaps between them into stage durations. A missing landmark leaves its
 * stage empty, and in most cases ends the walk with the stages measured so far. Where the last
 * call of a kind before a landmark is wanted, the range is searched backwards. The calls must be
 * in time order, since each duration is a plain subtraction.
 */
#include "platform/host/session/stage_times.h"

#include <algorithm>

namespace standin {

namespace {

using Calls = std::vector<TimedCall>;

// The first call of that kind (and, for progress, value) at or after `from`.
Calls::const_iterator Next(const Calls& calls, Calls::const_iterator from, TimedCall::Kind kind, int32_t value = 0) {
    return std::find_if(from, calls.end(), [&](const TimedCall& call) {
        return call.kind == kind && (kind != TimedCall::Progress || call.value == value);
    });
}

}  // namespace

StageTimes DeriveStageTimes(const Calls& calls) {
    StageTimes stages;
    const auto begun = Next(calls, calls.begin(), TimedCall::Progress, 3);
    const auto parsed = Next(calls, begun, TimedCall::Progress, 256);
    const auto described = Next(calls, parsed, TimedCall::Progress, 512);
    // A search that starts at the end returns the end, so the three chained searches need no test
    // between them.
    if (begun == calls.end() || parsed == calls.end()) return stages;
    stages.parse = parsed->milliseconds - begun->milliseconds;
    if (described == calls.end()) return stages;
    stages.descriptor = described->milliseconds - parsed->milliseconds;

    // Read continue lets its own services go right after progress 512; the
    // renderer's hold starts with the next acquire.
    const auto held = Next(calls, described, TimedCall::Acquire);
    if (held == calls.end()) return stages;
    // Looks back from just before the acquire to progress 512, so the last release wins: with
    // releases at 101 and 103 and the acquire at 108, the stage is 5 ms.
    const auto readReleased = std::find_if(std::make_reverse_iterator(held), std::make_reverse_iterator(described),
                                           [](const TimedCall& call) { return call.kind == TimedCall::Release; });
    if (readReleased != std::make_reverse_iterator(described)) {
        stages.sceneRelease = held->milliseconds - readReleased->milliseconds;
    }
    const auto firstBand = Next(calls, held, TimedCall::AbortTest);
    // Without a stop test firstBand is the end, and the search covers the rest of the log.
    const auto released = std::find_if(std::make_reverse_iterator(firstBand), std::make_reverse_iterator(held),
                                       [](const TimedCall& call) { return call.kind == TimedCall::Release; });
    if (released == std::make_reverse_iterator(held)) return stages;
    stages.readBack = released->milliseconds - held->milliseconds;
    if (firstBand == calls.end()) return stages;
    stages.scenePreparation = firstBand->milliseconds - released->milliseconds;

    double drawing = 0.0;
    for (auto band = firstBand; band != calls.end();) {
        const auto nextBand = Next(calls, band + 1, TimedCall::AbortTest);
        const auto firstRow = Next(calls, band, TimedCall::Commit);
        // A commit past the next stop test belongs to a later band, so a band without rows adds
        // nothing. Stop tests at 10 and 20 with commits at 14 and 26 give 4 + 6 = 10. In the last
        // band nextBand is the end, so a missing commit fails this test and is not dereferenced.
        if (firstRow < nextBand) drawing += firstRow->milliseconds - band->milliseconds;
        band = nextBand;
    }
    stages.drawing = drawing;

    const auto lastRow = std::find_if(calls.rbegin(), std::make_reverse_iterator(firstBand),
                                      [](const TimedCall& call) { return call.kind == TimedCall::Commit; });
    if (lastRow == std::make_reverse_iterator(firstBand)) return stages;
    // The base of a reverse iterator is one past its element, so this search begins right after
    // the last commit.
    const auto returned = Next(calls, lastRow.base(), TimedCall::Returned);
    if (returned != calls.end()) stages.afterDrawing = returned->milliseconds - lastRow->milliseconds;
    return stages;
}

}  // namespace standin
