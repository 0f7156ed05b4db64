// The host's routines as the read sequence uses them, reached through the
// format record of the current call. A routine the host left null is taken
// as "nothing to do": no stop request, no progress shown, no memory.
#pragma once

#include <cstdint>

#include "entry/plugin_globals.h"
#include "protocol/host_record_fields.h"
#include "protocol/host_routines.h"
#include "protocol/status.h"

inline constexpr int32_t kProgressScale = 1024;

class HostAccess {
public:
    explicit HostAccess(PluginGlobals& globals) : record_(globals.record) {}

    const RecordView& Record() const { return record_; }

    bool StopRequested() const;
    void Progress(int32_t done) const;
    int16_t CommitArea() const;

    int16_t AllocateBuffer(int32_t size, BufferId* id) const;
    uint8_t* LockBuffer(BufferId id) const;
    void UnlockBuffer(BufferId id) const;
    void FreeBuffer(BufferId id) const;

    HostHandle NewHandle(int32_t size) const;
    void DisposeHandle(HostHandle handle) const;

private:
    template <class Field>
    typename Field::Type Routine(void* table) const {
        return table == nullptr ? nullptr : RecordView(table).Get<Field>();
    }

    RecordView record_;
};
