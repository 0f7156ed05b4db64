/*
 * Turns one host call into an About box or a dispatched selector and reports failures as status
 * codes. RunEntryPoint opens the dialog service first where the selector may need it, then Run
 * finds the globals and passes them on. The data slot holds a host handle to the globals, not
 * their address, and 0 there means that none exist yet.
 */
#include "entry/entry_point.h"

#include <cstring>

#include "entry/dispatch.h"
#include "entry/plugin_globals.h"
#include "protocol/host_record_fields.h"
#include "protocol/plugin_entry.h"
#include "protocol/status.h"
#include "protocol/support_library.h"

namespace {

bool MayShowDialog(int16_t selector) {
    return selector == kSelectorAbout || selector == kSelectorReadStart || selector == kSelectorChooseSize;
}

// The About call has a record layout of its own, so its services pointer is read through a
// different field.
const void* DialogServices(int16_t selector, void* record) {
    const RecordView view(record);
    return selector == kSelectorAbout ? view.Get<about_record::basicServices>()
                                      : view.Get<format_record::basicServices>();
}

// Every successful opening of the dialog service is closed in the same
// call, on every way out of it.
class DialogBracket {
public:
    explicit DialogBracket(const void* services) : services_(services) {
        opened_ = InitializePIExpressDialogs(services_) == 0;
    }
    ~DialogBracket() {
        if (opened_) DeinitializePIExpressDialogs(services_);
    }
    DialogBracket(const DialogBracket&) = delete;
    DialogBracket& operator=(const DialogBracket&) = delete;

    bool Opened() const { return opened_; }

private:
    const void* services_;
    bool opened_ = false;
};

// The globals for this call, created on the first call that needs them;
// null when the host has no memory for them.
PluginGlobals* Globals(void* record, intptr_t* data) {
    if (*data == 0) {
        const AllocateHandleProc allocate = RecordView(record).Get<format_record::allocateHandle>();
        const HostHandle handle = allocate == nullptr ? nullptr : allocate(kPluginGlobalsSize);
        // The slot is still 0 on this way out, so the next call tries the allocation again.
        if (handle == nullptr || *handle == nullptr) return nullptr;
        // Zero is the "none" state that later code tests for, such as bufferId 0 for no row
        // buffer.
        std::memset(*handle, 0, kPluginGlobalsSize);
        *data = reinterpret_cast<intptr_t>(handle);
    }
    return static_cast<PluginGlobals*>(*reinterpret_cast<HostHandle>(*data));
}

void Run(int16_t selector, void* record, intptr_t* data, int16_t* result, const Collaborators& collaborators) {
    // Globals must not run for this case: it would read a format-record field from an About
    // record.
    if (selector == kSelectorAbout && *data == 0) {
        // Only an About box: the status stays the host's own.
        collaborators.showAboutBox(record);
    } else if (PluginGlobals* globals = Globals(record, data)) {
        Dispatch(selector, record, *globals, result, collaborators);
    } else {
        *result = errOutOfMemory;
    }
}

}  // namespace

void RunEntryPoint(int16_t selector, void* record, intptr_t* data, int16_t* result,
                   const Collaborators& collaborators) noexcept {
    try {
        if (!MayShowDialog(selector)) {
            Run(selector, record, data, result, collaborators);
            return;
        }
        // Declared inside the try block, so the service is closed before the catch below sets the
        // status.
        const DialogBracket dialogs(DialogServices(selector, record));
        if (!dialogs.Opened()) {
            *result = errHostInsufficient;
            return;
        }
        Run(selector, record, data, result, collaborators);
    } catch (...) {
        *result = errBadParameters;
    }
}
