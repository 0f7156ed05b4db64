// The dialog library's opening and closing. Opening checks that the host
// gave its services; closing frees the templates built while it was open.
#include "platform/support/express_dialog.h"
#include "platform/support/test_controls.h"
#include "protocol/support_library.h"

namespace {

// Module-wide test controls; the host calls in on one thread.
int32_t failInit = 0;
int32_t initCalls = 0;
int32_t deinitCalls = 0;

}  // namespace

int32_t HOSTCALL InitializePIExpressDialogs(const void* basicServices) {
    ++initCalls;
    return (failInit != 0 || basicServices == nullptr) ? 1 : 0;
}

void HOSTCALL DeinitializePIExpressDialogs(const void*) {
    ++deinitCalls;
    ReleaseDialogTemplates();
}

void HOSTCALL StandInSetDialogInitFailure(int32_t fail) { failInit = fail; }

void HOSTCALL StandInDialogCallCounts(int32_t* inits, int32_t* deinits) {
    if (inits != nullptr) *inits = initCalls;
    if (deinits != nullptr) *deinits = deinitCalls;
}
