// A stand-in host session over the probe build of the plug-in module, with
// the probe's controls resolved: each test opens a fresh module, so the
// probe's state and the plug-in's module-wide state start anew.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "platform/host/session/host_session.h"

namespace probe {

struct DialogRuns {
    int32_t sizeDialog;
    int32_t aboutBox;
};

struct DialogLibraryCalls {
    int32_t inits;
    int32_t deinits;
};

class ProbeHost {
public:
    explicit ProbeHost(standin::SessionOptions options = {});

    standin::HostSession& session() { return session_; }
    FormatRecord& record() { return session_.record(); }
    int16_t Call(int16_t selector, int16_t initialStatus = 0) { return session_.Call(selector, initialStatus); }
    standin::OpenOutcome Open() { return session_.Open(); }

    // Points fileSpec at a document that exists (this test's executable).
    void OpenSomeDocument();

    void SetReader(bool sceneLoads, bool writerSucceeds);
    void SetRenderer(bool starts, bool throwOnBand);
    void SetSizeDialog(bool confirms, int32_t width, int32_t height);
    void SetAboutBoxThrows(bool throws);
    SizeDialogValues SizeDialogOpenedOn();
    std::vector<int16_t> RenderCommands();
    DialogRuns Dialogs();
    int32_t Loads(std::u16string* lastPath = nullptr);

    // PLUGIN.dll's controls, loaded beside the probe.
    void FailDialogLibrary(bool fail);
    DialogLibraryCalls DialogLibrary();

    // The plug-in's 64-byte block behind the data slot, or null.
    const uint8_t* Globals();

private:
    template <class Proc>
    Proc Resolve(HMODULE module, const char* name);

    standin::HostSession session_;
};

}  // namespace probe
