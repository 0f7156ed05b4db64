#include "render/bridge_host_records.h"

#include "protocol/basic_services.h"
#include "protocol/file_spec.h"
#include "protocol/record_view.h"

const char16_t* DocumentPath(void* fileRecord) {
    return fileRecord == nullptr ? nullptr : RecordView(fileRecord).Get<file_spec::path>();
}

const void* AcquireHostService(void* lookup, const char* name, int32_t version) {
    if (lookup == nullptr) return nullptr;
    const AcquireServiceProc acquire = RecordView(lookup).Get<basic_services::acquire>();
    const void* service = nullptr;
    if (acquire != nullptr) acquire(name, version, &service);
    return service;
}

void ReleaseHostService(void* lookup, const char* name, int32_t version) {
    if (lookup == nullptr) return;
    if (const ReleaseServiceProc release = RecordView(lookup).Get<basic_services::release>()) release(name, version);
}
