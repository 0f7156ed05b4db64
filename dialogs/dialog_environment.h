// What the dialogs know of the module they run in: its instance handle,
// which holds their descriptions and owns them, and the family of system
// it runs on. The module entry sets it when the module is loaded; the host
// calls on one thread, so it is not locked.
#pragma once

struct DialogEnvironment {
    void* instance = nullptr;
    bool windows95Family = false;  // dialogs painted in the button-face colour
    bool version4OrLater = true;   // before version 4: the 3D-controls library
};

void SetDialogEnvironment(const DialogEnvironment& environment);
const DialogEnvironment& CurrentDialogEnvironment();
