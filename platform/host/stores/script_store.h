// The stored form of scripting parameters and the tokens through which
// PLUGIN.dll reads and writes them.
//
// A stored descriptor is a host handle holding a tag and (key, integer)
// entries in the order they were put. Tokens are records of this store;
// a token the store did not hand out, or one already closed, is a fault.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/stores/handles.h"

namespace standin {

struct ScriptEntry {
    uint32_t key;  // four-character code, first character most significant
    int32_t value;
    bool operator==(const ScriptEntry&) const = default;
};

// A new handle holding `entries`; null when memory runs out.
HostHandle MakeScriptDescriptor(const std::vector<ScriptEntry>& entries);
// The entries of a handle made by MakeScriptDescriptor; nothing for any
// other handle.
std::optional<std::vector<ScriptEntry>> ReadScriptDescriptor(HostHandle descriptor);

class ScriptTokens {
public:
    // Faults are appended to `faults`, which must outlive the store.
    explicit ScriptTokens(std::vector<std::string>& faults);

    void* OpenRead(HostHandle descriptor);
    int16_t CloseRead(void* token);
    uint8_t NextKey(void* token, uint32_t* key);
    int16_t GetInteger(void* token, int32_t* value);

    void* OpenWrite();
    int16_t CloseWrite(void* token, HostHandle* descriptor);
    int16_t PutInteger(void* token, uint32_t key, int32_t value);

    // Reports every token still open as a fault; called when an open ends.
    void ReportOpen();

private:
    struct ReadToken {
        std::vector<ScriptEntry> entries;
        std::size_t next = 0;  // entries[next - 1] is the current one
    };
    struct WriteToken {
        std::vector<ScriptEntry> entries;
    };
    template <class Token>
    Token* Find(std::map<void*, std::unique_ptr<Token>>& tokens, void* token, const char* operation);

    std::vector<std::string>& faults_;
    std::map<void*, std::unique_ptr<ReadToken>> reads_;
    std::map<void*, std::unique_ptr<WriteToken>> writes_;
};

}  // namespace standin
