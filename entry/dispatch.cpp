/*
 * Turns a selector into one call through a table indexed by the selector's number. Dispatch puts
 * the current record and a cleared result into the globals, runs the row's handler and copies the
 * result out as the status. The small handlers here write their answers straight into the host's
 * record, while reading and sizing are passed on to functions that also get what they need from
 * the globals.
 */
#include "entry/dispatch.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

#include "entry/read_sequence.h"
#include "entry/size_parameters.h"
#include "protocol/four_char_code.h"
#include "protocol/host_record_fields.h"
#include "protocol/plugin_entry.h"

namespace fr = format_record;

namespace {

constexpr uint32_t kRotationProperty = "frot"_fcc;
constexpr int32_t kRotationAnswer = 4;

// Gives ignored selectors a real function, so Dispatch can call any row without a null test.
void Nothing(PluginGlobals&, const Collaborators&) {}

void ClearMemoryRequest(PluginGlobals& globals, const Collaborators&) {
    RecordView(globals.record).Set<fr::memoryRequest>(0);
}

void ClearRequestAndData(PluginGlobals& globals, const Collaborators& collaborators) {
    ClearMemoryRequest(globals, collaborators);
    RecordView(globals.record).Set<fr::pixelData>(nullptr);
}

// The host frees the buffer itself at this point; the plug-in only stops
// pointing at it.
void ForgetRowBuffer(PluginGlobals& globals, const Collaborators& collaborators) {
    ClearRequestAndData(globals, collaborators);
    // With pointer and id both cleared, a later ReleaseRowBuffer finds no buffer and does not free
    // it a second time.
    globals.rowBuffer = nullptr;
    globals.bufferId = 0;
}

void EstimateDataSize(PluginGlobals& globals, const Collaborators&) {
    const RecordView record(globals.record);
    // Large documents exceed 32 bits; an estimate that wrapped negative
    // would be worse than the largest one the field can carry.
    const int64_t size = int64_t(record.Get<fr::imageRows>()) * record.Get<fr::rowStride>();
    // The first factor is widened so that the product is formed in 64 bits: 30000 rows of 120000
    // bytes make 3600000000, which is clamped to 2147483647 instead of wrapping to a negative
    // number.
    const auto estimate = static_cast<int32_t>(std::clamp<int64_t>(
        size, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    record.Set<fr::estimateLow>(estimate);
    record.Set<fr::estimateHigh>(estimate);
    record.Set<fr::pixelData>(nullptr);
}

void AnswerPropertyQuery(PluginGlobals& globals, const Collaborators&) {
    const RecordView record(globals.record);
    // A key other than the rotation property is answered with 0, and the status stays 0 as well.
    record.Set<fr::propertyValue>(record.Get<fr::propertyKey>() == kRotationProperty ? kRotationAnswer : 0);
}

// Adapts ReadFinish, which needs no collaborators, to the signature the table shares.
void RunReadFinish(PluginGlobals& globals, const Collaborators&) { ReadFinish(globals); }
void RunChooseSize(PluginGlobals& globals, const Collaborators& collaborators) {
    ChooseDocumentSize(globals, collaborators.runSizeDialog);
}

struct SelectorHandler {
    Selector selector;
    void (*run)(PluginGlobals& globals, const Collaborators& collaborators);
};

// One row per selector, in selector order. The About box of selector 0 is
// shown by the entry itself, before there are globals; once they exist,
// selector 0 does nothing.
constexpr SelectorHandler kHandlers[] = {
    {kSelectorAbout, Nothing},
    {kSelectorPrepare, ClearMemoryRequest},
    {kSelectorReadStart, ReadStart},
    {kSelectorReadContinue, ReadContinue},
    {kSelectorReadFinish, RunReadFinish},
    {kSelectorMemoryRequest, ClearMemoryRequest},
    {kSelectorChooseSize, RunChooseSize},
    {kSelectorIgnored7, Nothing},
    {kSelectorIgnored8, Nothing},
    {kSelectorClearData, ClearRequestAndData},
    {kSelectorEstimate10, EstimateDataSize},
    {kSelectorIgnored11, Nothing},
    {kSelectorEstimate12, EstimateDataSize},
    {kSelectorForgetBuffer, ForgetRowBuffer},
    {kSelectorIgnored14, Nothing},
    {kSelectorIgnored15, Nothing},
    {kSelectorIgnored16, Nothing},
    {kSelectorIgnored17, Nothing},
    {kSelectorPropertyQuery, AnswerPropertyQuery},
    {kSelectorIgnored19, Nothing},
};

// The size check alone would miss two swapped rows; this one is evaluated while compiling, so a
// misplaced row stops the build.
consteval bool EachRowAtItsSelector() {
    for (int i = 0; i < kSelectorCount; ++i) {
        if (kHandlers[i].selector != i) return false;
    }
    return true;
}
static_assert(std::size(kHandlers) == kSelectorCount, "one handler for every selector");
static_assert(EachRowAtItsSelector(), "the handler table is indexed by selector");

}  // namespace

void Dispatch(int16_t selector, void* record, PluginGlobals& globals, int16_t* status,
              const Collaborators& collaborators) {
    globals.record = record;
    // Cleared before the handler runs, so one that sets no result answers 0 and not the status of
    // the previous call.
    globals.result = 0;
    // Selectors outside the table, such as -1 or 20, are sent to a row that does nothing and so
    // answer 0.
    const int16_t row = selector >= 0 && selector < kSelectorCount ? selector : int16_t{kSelectorIgnored17};
    kHandlers[row].run(globals, collaborators);
    *status = globals.result;
}
