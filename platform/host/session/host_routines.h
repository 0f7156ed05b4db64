// The host routines behind the format record: plain C functions and tables
// that forward to the current session (HostSession::Current()). Called
// outside a session's Call they do nothing and answer failure.
#pragma once

#include "protocol/format_record.h"
#include "protocol/script_params.h"

namespace standin {

// Points the records' routine fields and tables at the host routines.
void InstallHostRoutines(FormatRecord& record, AboutRecord& about, ScriptParams& params);

}  // namespace standin
