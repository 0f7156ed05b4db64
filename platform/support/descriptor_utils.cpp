// Reading and writing the host's stored scripting parameters around a
// plug-in's callback. The descriptor itself belongs to the host: it is
// opened, made and closed through the routines the host placed in its
// scripting-parameters record.
#include "protocol/format_record.h"
#include "protocol/script_params.h"
#include "protocol/status.h"
#include "protocol/support_library.h"

namespace {

// The status is the call's own: it starts as success, whatever an earlier
// call left in it, and the first failure of this call stays.
void Start(int16_t* status) {
    if (status != nullptr) *status = hostNoError;
}

void Keep(int16_t* status, int16_t later) {
    if (status != nullptr && *status == 0) *status = later;
}

}  // namespace

uint8_t HOSTCALL UtilReadDescriptors(void* data, const void*, void* scriptParams, DescriptorCallback callback,
                                    int16_t* status) {
    Start(status);
    auto* params = static_cast<ScriptParams*>(scriptParams);
    if (params == nullptr || params->descriptor == nullptr || params->readRoutines == nullptr || callback == nullptr) {
        return 0;
    }
    void* token = params->readRoutines->openRead(params->descriptor);
    if (token == nullptr) {
        Keep(status, hostBadParameter);
        return 0;
    }
    const uint8_t read = callback(data, scriptParams, &token, status);
    Keep(status, params->readRoutines->closeRead(token));
    return read;
}

uint8_t HOSTCALL UtilWriteDescriptors(void* data, const void* handleServices, void* scriptParams,
                                     DescriptorCallback callback, int16_t* status) {
    Start(status);
    auto* params = static_cast<ScriptParams*>(scriptParams);
    const auto* handles = static_cast<const HandleServices*>(handleServices);
    if (params == nullptr || params->writeRoutines == nullptr || handles == nullptr || callback == nullptr) {
        Keep(status, hostBadParameter);
        return 0;
    }
    void* token = params->writeRoutines->openWrite();
    if (token == nullptr) {
        Keep(status, hostOutOfMemory);
        return 0;
    }
    const uint8_t written = callback(data, scriptParams, &token, status);
    HostHandle descriptor = nullptr;
    const int16_t closed = params->writeRoutines->closeWrite(token, &descriptor);
    Keep(status, closed);
    if (written == 0 || closed != hostNoError) {
        if (descriptor != nullptr) handles->disposeHandle(descriptor);
        return 0;
    }
    if (params->descriptor != nullptr) handles->disposeHandle(params->descriptor);
    params->descriptor = descriptor;
    return 1;
}
