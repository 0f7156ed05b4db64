// The host's record that the bridge reads: the document's file record that
// the context's documentPath points to.
#pragma once

// Null when there is no record or it holds no path.
const char16_t* DocumentPath(void* fileRecord);
