// A one-line progress bar on stderr, drawn only when stderr is a terminal.
#pragma once

#include <cstdint>

namespace objhost {

class ProgressBar {
public:
    ProgressBar();
    // Redraws the bar for `stage` at done of total; quiet when not a terminal.
    void Show(const char* stage, int32_t done, int32_t total);
    // Clears the line so that messages start on a clean line.
    void Clear();

private:
    bool terminal_;
    bool drawn_ = false;
    int lastFilled_ = -1;
    const char* lastStage_ = nullptr;
};

}  // namespace objhost
