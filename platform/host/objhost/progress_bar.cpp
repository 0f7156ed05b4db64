/*
 * Draws progress on one stderr line by returning to its start and overwriting it, and remembers
 * the last picture so that unchanged ones are skipped.
 */
#include "platform/host/objhost/progress_bar.h"

#include <cstdio>
#include <cstring>
#include <windows.h>

namespace objhost {

namespace {

constexpr int kWidth = 40;

}  // namespace

ProgressBar::ProgressBar() : terminal_(GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR) {}

void ProgressBar::Show(const char* stage, int32_t done, int32_t total) {
    if (!terminal_ || total <= 0) return;
    // Clamped to 0..total and widened to 64 bits, as 40 * done can overflow 32. For 300 of 800, 15
    // cells are filled, shown as 37%.
    const int filled = static_cast<int>(int64_t{kWidth} * (done < 0 ? 0 : done > total ? total : done) / total);
    // Redraw only when the picture changes: rows arrive one at a time.
    if (filled == lastFilled_ && lastStage_ != nullptr && std::strcmp(stage, lastStage_) == 0) return;
    char bar[kWidth + 1];
    std::memset(bar, '#', static_cast<std::size_t>(filled));
    std::memset(bar + filled, '.', static_cast<std::size_t>(kWidth - filled));
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %-4s %3d%%", bar, stage, filled * 100 / kWidth);
    std::fflush(stderr);
    drawn_ = true;
    lastFilled_ = filled;
    // Only the pointer is kept, so the stage text must outlive this call.
    lastStage_ = stage;
}

void ProgressBar::Clear() {
    if (!drawn_) return;
    // Bar, brackets, a four-character stage and the percentage take 52 columns, kWidth + 12.
    std::fprintf(stderr, "\r%*s\r", kWidth + 12, "");
    std::fflush(stderr);
    drawn_ = false;
    lastFilled_ = -1;
}

}  // namespace objhost
