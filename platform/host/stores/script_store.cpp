/*
 * Converts between lists of key and value entries and descriptor handles, and lets a plug-in read
 * or build them through tokens. A descriptor's block is a four-byte tag followed by the entries as
 * raw memory. OpenRead copies the entries into a token that NextKey and GetInteger step through;
 * PutInteger gathers entries in a write token until CloseWrite turns them into a new descriptor.
 * Tokens are looked up by address, and use of one that is not open is recorded as a fault.
 */
#include "platform/host/stores/script_store.h"

#include <cstring>
#include <utility>

#include "protocol/status.h"

namespace standin {

namespace {

constexpr uint32_t kDescriptorTag = 0x70726D73;  // 'prms'

}  // namespace

HostHandle MakeScriptDescriptor(const std::vector<ScriptEntry>& entries) {
    const std::size_t bytes = sizeof kDescriptorTag + entries.size() * sizeof(ScriptEntry);
    HostHandle handle = NewHandle(static_cast<int32_t>(bytes));
    if (handle == nullptr) return nullptr;
    auto* block = static_cast<unsigned char*>(*handle);
    std::memcpy(block, &kDescriptorTag, sizeof kDescriptorTag);
    // An empty vector may have a null data pointer, which memcpy must not be given. The block is
    // then just the tag and reads back as an empty list.
    if (!entries.empty()) std::memcpy(block + sizeof kDescriptorTag, entries.data(), bytes - sizeof kDescriptorTag);
    return handle;
}

std::optional<std::vector<ScriptEntry>> ReadScriptDescriptor(HostHandle descriptor) {
    const int32_t size = HandleSize(descriptor);
    // The cast keeps this comparison signed: a handle that is not live has size -1, which as an
    // unsigned number would pass as huge.
    if (size < static_cast<int32_t>(sizeof kDescriptorTag) ||
        (size - sizeof kDescriptorTag) % sizeof(ScriptEntry) != 0) {
        return std::nullopt;
    }
    const auto* block = static_cast<const unsigned char*>(*descriptor);
    uint32_t tag;
    std::memcpy(&tag, block, sizeof tag);
    if (tag != kDescriptorTag) return std::nullopt;
    std::vector<ScriptEntry> entries((size - sizeof kDescriptorTag) / sizeof(ScriptEntry));
    if (!entries.empty()) std::memcpy(entries.data(), block + sizeof kDescriptorTag, size - sizeof kDescriptorTag);
    return entries;
}

ScriptTokens::ScriptTokens(std::vector<std::string>& faults) : faults_(faults) {}

// Serves both token maps. The pointer is only compared with the keys, so an unknown one is not
// dereferenced.
template <class Token>
Token* ScriptTokens::Find(std::map<void*, std::unique_ptr<Token>>& tokens, void* token, const char* operation) {
    auto found = tokens.find(token);
    if (found != tokens.end()) return found->second.get();
    faults_.push_back(std::string(operation) + " with a token that is not open");
    return nullptr;
}

void* ScriptTokens::OpenRead(HostHandle descriptor) {
    std::optional<std::vector<ScriptEntry>> entries = ReadScriptDescriptor(descriptor);
    if (!entries) {
        faults_.push_back("read open of a handle that is not a parameter descriptor");
        return nullptr;
    }
    auto token = std::make_unique<ReadToken>();
    token->entries = std::move(*entries);
    // Taken before the move, which empties the unique_ptr; the token itself stays at this address.
    void* key = token.get();
    reads_.emplace(key, std::move(token));
    return key;
}

int16_t ScriptTokens::CloseRead(void* token) {
    if (Find(reads_, token, "read close") == nullptr) return hostBadParameter;
    reads_.erase(token);
    return hostNoError;
}

uint8_t ScriptTokens::NextKey(void* token, uint32_t* key) {
    ReadToken* read = Find(reads_, token, "next key");
    // The next index counts the keys already handed out. At the end it stays put, so further calls
    // keep answering 0, without a fault.
    if (read == nullptr || key == nullptr || read->next == read->entries.size()) return 0;
    *key = read->entries[read->next++].key;
    return 1;
}

int16_t ScriptTokens::GetInteger(void* token, int32_t* value) {
    ReadToken* read = Find(reads_, token, "get integer");
    if (read == nullptr || value == nullptr) return hostBadParameter;
    // The current entry is the one before next: after the first NextKey, next is 1 and entry 0 is
    // read. At 0 the subtraction would wrap.
    if (read->next == 0) {
        faults_.push_back("get integer before next key");
        return hostBadParameter;
    }
    *value = read->entries[read->next - 1].value;
    return hostNoError;
}

void* ScriptTokens::OpenWrite() {
    auto token = std::make_unique<WriteToken>();
    void* key = token.get();
    writes_.emplace(key, std::move(token));
    return key;
}

int16_t ScriptTokens::CloseWrite(void* token, HostHandle* descriptor) {
    WriteToken* write = Find(writes_, token, "write close");
    if (write == nullptr) return hostBadParameter;
    // Moved out first because erasing destroys the token. The token is gone even when the close
    // then fails for want of a place for the descriptor or of memory.
    const std::vector<ScriptEntry> entries = std::move(write->entries);
    writes_.erase(token);
    if (descriptor == nullptr) return hostBadParameter;
    *descriptor = MakeScriptDescriptor(entries);
    return *descriptor != nullptr ? hostNoError : hostOutOfMemory;
}

int16_t ScriptTokens::PutInteger(void* token, uint32_t key, int32_t value) {
    WriteToken* write = Find(writes_, token, "put integer");
    if (write == nullptr) return hostBadParameter;
    // A repeated key keeps its first position and takes the latest value: putting A=1, B=2, A=3
    // leaves A=3, B=2.
    for (ScriptEntry& entry : write->entries) {
        if (entry.key == key) {
            entry.value = value;
            return hostNoError;
        }
    }
    write->entries.push_back({key, value});
    return hostNoError;
}

// Reports without closing anything, so a second call reports the same tokens again.
void ScriptTokens::ReportOpen() {
    if (!reads_.empty()) faults_.push_back(std::to_string(reads_.size()) + " parameter read token(s) not closed");
    if (!writes_.empty()) faults_.push_back(std::to_string(writes_.size()) + " parameter write token(s) not closed");
}

}  // namespace standin
