/*
 * Settles the document's width and height, keeps them in a block behind the host's
 * parameterHandle, and exchanges them with the host's scripting parameters. CreateSizeParameters
 * has to come first, because ChooseDocumentSize gives up quietly when there is no block. The two
 * callbacks are handed to the descriptor utilities together with the PluginGlobals, through which
 * they reach the block. Errors meet in globals.result, which is also the status given to those
 * utilities.
 */
#include "entry/size_parameters.h"

#include <cstring>

#include "entry/host_access.h"
#include "protocol/four_char_code.h"
#include "protocol/host_record_fields.h"
#include "protocol/status.h"
#include "protocol/support_library.h"

namespace fr = format_record;
namespace sp = size_parameters;

namespace {

constexpr uint32_t kWidthKey = "Wdth"_fcc;
constexpr uint32_t kHeightKey = "Hght"_fcc;
constexpr int32_t kDefaultSide = 1024;

int16_t PlayMode(void* scriptParams) {
    return scriptParams == nullptr ? 0 : RecordView(scriptParams).Get<script_params::playMode>();
}

// A routine of the read or write table that the scripting record points to.
template <class Field, class TableField>
typename Field::Type ScriptRoutine(void* scriptParams) {
    // Two steps lead from the record to its table and from the table to the routine; null at
    // either gives null, so callers test only the result.
    if (scriptParams == nullptr) return nullptr;
    void* table = RecordView(scriptParams).Get<TableField>();
    return table == nullptr ? nullptr : RecordView(table).Get<Field>();
}

uint8_t HOSTCALL ReadSizeCallback(void* data, void* scriptParams, void** token, int16_t* status) {
    auto& globals = *static_cast<PluginGlobals*>(data);
    globals.showDialog = PlayMode(scriptParams) == kPlayShowDialog;
    const NextKeyProc nextKey = ScriptRoutine<read_routines::nextKey, script_params::readRoutines>(scriptParams);
    const GetIntegerProc getInteger = ScriptRoutine<read_routines::getInteger, script_params::readRoutines>(scriptParams);
    void* block = SizeParametersBlock(globals);
    // A missing routine or block is no error of its own: the answer then depends only on the
    // status that came in.
    if (nextKey == nullptr || getInteger == nullptr || block == nullptr) return *status == 0;

    uint32_t key = 0;
    while (nextKey(*token, &key, nullptr, nullptr)) {
        // A getInteger that failed in the previous round is caught here; after the last key, the
        // final return catches it.
        if (*status != 0) return false;
        int32_t value = 0;
        if (key == kHeightKey) {
            *status = getInteger(*token, &value);
            // The block keeps its old height when the read fails, so a half-read value never lands
            // in it.
            if (*status == 0) RecordView(block).Set<sp::height>(value);
        } else if (key == kWidthKey) {
            *status = getInteger(*token, &value);
            if (*status == 0) RecordView(block).Set<sp::width>(value);
        }
    }
    return *status == 0;
}

uint8_t HOSTCALL WriteSizeCallback(void* data, void* scriptParams, void** token, int16_t* status) {
    auto& globals = *static_cast<PluginGlobals*>(data);
    if (scriptParams != nullptr) RecordView(scriptParams).Set<script_params::recordMode>(0);
    const PutIntegerProc putInteger = ScriptRoutine<write_routines::putInteger, script_params::writeRoutines>(scriptParams);
    void* block = SizeParametersBlock(globals);
    if (putInteger == nullptr || block == nullptr) return *status == 0;

    // Both keys are written before either status is looked at, and the width's error wins:
    // statuses 0 and -1 give -1, while -1 and -2 also give -1.
    const int16_t widthStatus = putInteger(*token, kWidthKey, RecordView(block).Get<sp::width>());
    const int16_t heightStatus = putInteger(*token, kHeightKey, RecordView(block).Get<sp::height>());
    *status = widthStatus != 0 ? widthStatus : heightStatus;
    return *status == 0;
}

// The main window that the host's window record holds, or null.
void* HostWindow(const RecordView& record) {
    void* windowRecord = record.Get<fr::windowInfo>();
    return windowRecord == nullptr ? nullptr : RecordView(windowRecord).Get<window_info::mainWindow>();
}

}  // namespace

void* SizeParametersBlock(PluginGlobals& globals) {
    const HostHandle handle = RecordView(globals.record).Get<fr::parameterHandle>();
    return handle == nullptr ? nullptr : *handle;
}

int16_t CreateSizeParameters(PluginGlobals& globals) {
    const HostAccess host(globals);
    // A block from an earlier call is kept, along with the size already in it.
    if (host.Record().Get<fr::parameterHandle>() != nullptr) return globals.result;
    const HostHandle handle = host.NewHandle(kSizeParametersSize);
    if (handle == nullptr || *handle == nullptr) {
        globals.result = errOutOfMemory;
        return globals.result;
    }
    // Zeroing makes sizeChosen start at 0, which ChooseDocumentSize later turns into 1.
    std::memset(*handle, 0, kSizeParametersSize);
    host.Record().Set<fr::parameterHandle>(handle);
    return globals.result;
}

void ChooseDocumentSize(PluginGlobals& globals, bool (*runSizeDialog)(SizeDialogValues& values)) {
    const HostAccess host(globals);
    host.Record().Set<fr::pixelData>(nullptr);
    void* block = SizeParametersBlock(globals);
    if (block == nullptr) return;

    void* scriptParams = host.Record().Get<fr::scriptParams>();
    const int16_t playMode = PlayMode(scriptParams);
    // This is the wider test; ReadSizeCallback, when it runs, replaces it with playMode ==
    // kPlayShowDialog.
    globals.showDialog = playMode != kPlayNoDialog;
    const bool read = UtilReadDescriptors(&globals, host.Record().Get<fr::handleServices>(), scriptParams,
                                          ReadSizeCallback, &globals.result) != 0;
    if (globals.result != 0) return;
    // Parameters settle the size alone unless the host asked for the dialog as well.
    if (read && playMode != kPlayShowDialog) return;

    // The dialog always opens on the defaults, whatever the parameters said.
    SizeDialogValues values{kDefaultSide, kDefaultSide, playMode, HostWindow(host.Record())};
    // Without a dialog the untouched values go into the block below, giving 1024 by 1024. A cancel
    // stores the same defaults but reports errUserCancelled and leaves sizeChosen alone.
    if (globals.showDialog && !runSizeDialog(values)) {
        RecordView(block).Set<sp::width>(kDefaultSide);
        RecordView(block).Set<sp::height>(kDefaultSide);
        globals.result = errUserCancelled;
        return;
    }
    RecordView(block).Set<sp::width>(values.width);
    RecordView(block).Set<sp::height>(values.height);
    RecordView(block).Set<sp::sizeChosen>(1);
}

void WriteSizeParameters(PluginGlobals& globals) {
    const RecordView record(globals.record);
    UtilWriteDescriptors(&globals, record.Get<fr::handleServices>(), record.Get<fr::scriptParams>(),
                         WriteSizeCallback, &globals.result);
}
