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
int32_t openings = 0;  // successful openings not yet closed

}  // namespace

int32_t HOSTCALL InitializePIExpressDialogs(const void* basicServices) {
    ++initCalls;
    if (failInit != 0 || basicServices == nullptr) return 1;
    ++openings;
    return 0;
}

void HOSTCALL DeinitializePIExpressDialogs(const void*) {
    ++deinitCalls;
    --openings;
    ReleaseDialogTemplates();
}

void HOSTCALL StandInSetDialogInitFailure(int32_t fail) { failInit = fail; }

int32_t HOSTCALL StandInDialogOpenings() { return openings; }

void HOSTCALL StandInDialogCallCounts(int32_t* inits, int32_t* deinits) {
    if (inits != nullptr) *inits = initCalls;
    if (deinits != nullptr) *deinits = deinitCalls;
}
