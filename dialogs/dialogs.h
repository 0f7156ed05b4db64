// The plug-in's two dialogs, run modally inside the call that needs them.
#pragma once

#include <cstdint>

// What the image-size dialog opens on and gives back.
struct SizeDialogValues {
    int32_t width;
    int32_t height;
    int32_t playMode;    // the host's play mode; kPlayNoDialog shows nothing
    void* parentWindow;  // the host's main window, or null
};

// The image-size dialog; true only when the user confirmed with OK, with
// the accepted values in `values`.
bool RunSizeDialog(SizeDialogValues& values);

// The About box for selector 0; aboutRecord is the host's About record.
void ShowAboutBox(void* aboutRecord);
