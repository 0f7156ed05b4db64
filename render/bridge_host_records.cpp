/*
 * Reads the path through a typed view of the untyped file record.
 */
#include "render/bridge_host_records.h"

#include "protocol/file_spec.h"
#include "protocol/record_view.h"

const char16_t* DocumentPath(void* fileRecord) {
    return fileRecord == nullptr ? nullptr : RecordView(fileRecord).Get<file_spec::path>();
}
