#include "host/entry_point.h"

#include <cstring>

#include "dialogs/dialogs.h"
#include "host/dispatch.h"
#include "host/host_records.h"
#include "host/plugin_globals.h"
#include "host/status.h"
#include "host/support_library.h"

namespace {

bool MayShowDialog(int16_t selector) {
    return selector == kSelectorAbout || selector == kSelectorReadStart || selector == kSelectorChooseSize;
}

const void* DialogServices(int16_t selector, void* record) {
    const RecordView view(record);
    return selector == kSelectorAbout ? view.Get<about_record::basicServices>()
                                      : view.Get<format_record::basicServices>();
}

// The globals for this call, created on the first call that needs them;
// null when the host has no memory for them.
PluginGlobals* Globals(void* record, intptr_t* data) {
    if (*data == 0) {
        const AllocateHandleProc allocate = RecordView(record).Get<format_record::allocateHandle>();
        const HostHandle handle = allocate == nullptr ? nullptr : allocate(kPluginGlobalsSize);
        if (handle == nullptr || *handle == nullptr) return nullptr;
        std::memset(*handle, 0, kPluginGlobalsSize);
        *data = reinterpret_cast<intptr_t>(handle);
    }
    return static_cast<PluginGlobals*>(*reinterpret_cast<HostHandle>(*data));
}

}  // namespace

void RunEntryPoint(int16_t selector, void* record, intptr_t* data, int16_t* result) {
    const bool bracketed = MayShowDialog(selector);
    const void* services = DialogServices(selector, record);
    if (bracketed && InitializePIExpressDialogs(services) != 0) {
        *result = errHostInsufficient;
        return;
    }

    if (selector == kSelectorAbout && *data == 0) {
        // Only an About box: the status stays the host's own.
        ShowAboutBox(record);
    } else if (PluginGlobals* globals = Globals(record, data)) {
        Dispatch(selector, record, *globals, result);
    } else {
        *result = errOutOfMemory;
    }

    // Every successful opening of the dialog service is closed in the same call.
    if (bracketed) DeinitializePIExpressDialogs(services);
}
