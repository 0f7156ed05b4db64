// A recorded action: the scripting parameters that an open recorded, kept
// in a JSON file so that a later open can replay them, e.g.
//     {"parameters": [{"key": "Wdth", "value": 800}, {"key": "Hght", "value": 600}]}
// Keys are four-character codes; the entries keep their order.
#pragma once

#include <string>
#include <vector>

#include "platform/host/stores/script_store.h"

namespace objhost {

// False with a one-line reason when the file cannot be written.
bool WriteRecordedAction(const std::wstring& path, const std::vector<standin::ScriptEntry>& entries,
                         std::string* reason);

// False with a one-line reason when the file cannot be read or is not a
// recorded action (not JSON, a key that is not four characters, a value
// that is not a 32-bit integer).
bool ReadRecordedAction(const std::wstring& path, std::vector<standin::ScriptEntry>* entries, std::string* reason);

}  // namespace objhost
