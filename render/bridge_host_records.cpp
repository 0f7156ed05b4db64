/*
 * Reads host records through typed field views, turning an absent record or routine into null or
 * no call.
 */
#include "render/bridge_host_records.h"

const char16_t* DocumentPath(void* fileRecord) {
    return fileRecord == nullptr ? nullptr : RecordView(fileRecord).Get<document_file::path>();
}

const void* AcquireHostService(void* lookup, const char* name, int32_t version) {
    if (lookup == nullptr) return nullptr;
    const AcquireServiceProc acquire = RecordView(lookup).Get<service_lookup::acquire>();
    // Starts null, so a lookup without an acquire routine answers null too.
    const void* service = nullptr;
    if (acquire != nullptr) acquire(name, version, &service);
    return service;
}

void ReleaseHostService(void* lookup, const char* name, int32_t version) {
    if (lookup == nullptr) return;
    // No service pointer is passed: name and version alone identify what is released.
    if (const ReleaseServiceProc release = RecordView(lookup).Get<service_lookup::release>()) release(name, version);
}
