// The stages of one open as the host sees them from the calls the plug-in
// makes into it: parsing ends with progress 256, building the descriptor
// with progress 512 (the plug-in's writer releases the parsed scene in it,
// before the tree is flattened); the scene release stage runs from the
// read's own release of the services to the renderer's next hold of them; the
// renderer's read-back of the descriptor is that second hold; scene preparation runs from their
// release to the row loop's first stop test; drawing is each band's time
// from its stop test to its first row; after drawing runs from the last row
// to the return of the call that drew it: the renderer's end, with the
// runtime's and the read-back's scenes released, and the descriptor's.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace standin {

struct TimedCall {
    // Returned: a selector's call into the plug-in has returned.
    enum Kind { Progress, Acquire, Release, AbortTest, Commit, Returned } kind;
    int32_t value;  // the progress reported; 0 for the others
    double milliseconds;  // since the session began
};

struct StageTimes {
    std::optional<double> parse;
    std::optional<double> descriptor;
    std::optional<double> sceneRelease;
    std::optional<double> readBack;
    std::optional<double> scenePreparation;
    std::optional<double> drawing;
    std::optional<double> afterDrawing;
};

StageTimes DeriveStageTimes(const std::vector<TimedCall>& calls);

}  // namespace standin
