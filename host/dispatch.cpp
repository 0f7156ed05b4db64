/*
 * Routes one host call to the handler for its selector and turns the outcome into a status.
 * Dispatch stores the record and a zero result in the globals, RunHandler picks the handler, and
 * the result is copied out at the end. Handlers take only the globals, so they find the record
 * there and report through the result field. The small handlers here answer by writing fields of
 * the record, while reading and size selection are passed on to functions defined elsewhere.
 */
#include "host/dispatch.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "host/host_records.h"
#include "host/read_sequence.h"
#include "host/size_parameters.h"
#include "host/status.h"
#include "scene/descriptor_services.h"

namespace fr = format_record;

namespace {

constexpr uint32_t kRotationProperty = "frot"_fcc;
constexpr int32_t kRotationAnswer = 4;

void ClearMemoryRequest(PluginGlobals& globals) { RecordView(globals.record).Set<fr::memoryRequest>(0); }

void ClearRequestAndData(PluginGlobals& globals) {
    const RecordView record(globals.record);
    record.Set<fr::memoryRequest>(0);
    record.Set<fr::pixelData>(nullptr);
}

// Extends the plain clearing by making the globals forget the buffer, so a later call does not
// find a stale pointer or identifier.
void ClearRequestAndBuffer(PluginGlobals& globals) {
    ClearRequestAndData(globals);
    // The host buffer itself is the host's to free at this point.
    globals.rowBuffer = nullptr;
    globals.bufferId = 0;
}

void EstimateDataSize(PluginGlobals& globals) {
    const RecordView record(globals.record);
    // Large documents exceed 32 bits; an estimate that wrapped negative
    // would be worse than the largest one the field can carry.
    const int64_t size = int64_t(record.Get<fr::imageRows>()) * record.Get<fr::rowStride>();
    // For example, 50000 rows of 60000 bytes make 3000000000, which is stored as 2147483647.
    const auto estimate = static_cast<int32_t>(std::clamp<int64_t>(
        size, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    record.Set<fr::estimateLow>(estimate);
    record.Set<fr::estimateHigh>(estimate);
    record.Set<fr::pixelData>(nullptr);
}

void AnswerPropertyQuery(PluginGlobals& globals) {
    const RecordView record(globals.record);
    // A key other than the rotation one is answered with 0 and leaves the result at success.
    record.Set<fr::propertyValue>(record.Get<fr::propertyKey>() == kRotationProperty ? kRotationAnswer : 0);
}

void RunHandler(int16_t selector, PluginGlobals& globals) {
    switch (selector) {
        case 1:
        case 5:
            ClearMemoryRequest(globals);
            break;
        case kSelectorReadStart:
            ReadStart(globals);
            break;
        case kSelectorReadContinue:
            ReadContinue(globals);
            break;
        case kSelectorReadFinish:
            ReadFinish(globals);
            break;
        case kSelectorChooseSize:
            ChooseDocumentSize(globals);
            break;
        case 9:
            ClearRequestAndData(globals);
            break;
        case 10:
        case 12:
            EstimateDataSize(globals);
            break;
        case 13:
            ClearRequestAndBuffer(globals);
            break;
        case 18:
            AnswerPropertyQuery(globals);
            break;
        default:
            // 0 once the globals exist, 7, 8, 11, 14 to 17, 19 and every
            // value outside 0 to 19: nothing to do.
            break;
    }
}

}  // namespace

void Dispatch(int16_t selector, void* record, PluginGlobals& globals, int16_t* status) {
    // Must precede RunHandler, since the handlers reach the record through the globals.
    globals.record = record;
    // The globals outlive a single call, so without this reset a handler that sets no result would
    // repeat the status of an earlier one.
    globals.result = 0;
    try {
        RunHandler(selector, globals);
    } catch (...) {
        // Replaces whatever result the handler had set before it threw.
        globals.result = errBadParameters;
    }
    *status = globals.result;
}
