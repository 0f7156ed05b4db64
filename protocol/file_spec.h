// The document's file record, which the format record's fileSpec points
// to: its first member is the full path, at any pointer width.
#pragma once

#include "protocol/record_view.h"

struct FileSpec {
    const wchar_t* path;  // full path, zero-terminated
};

namespace file_spec {
using path = HOST_FIELD_AS(const char16_t*, FileSpec, path);
}
