// The plug-in's two dialogs, run modally inside the call that needs them.
#pragma once

#include <cstdint>

// What the image-size dialog edits: it opens showing width and height and,
// on OK, leaves the accepted values there.
struct SizeDialogValues {
    int32_t width;
    int32_t height;
    int32_t playMode;    // 2: never show a dialog
    void* parentWindow;  // the host's main window, or null
};

// The image-size dialog; true only when the user confirmed with OK.
bool RunSizeDialog(SizeDialogValues& values);

// The About box for selector 0; aboutRecord is the host's About record.
void ShowAboutBox(void* aboutRecord);
