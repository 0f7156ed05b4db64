// Doubles of the OBJ reader, the descriptor writer, the renderer bridge and
// the dialogs, handed to the real entry by a probe build of the plug-in
// module so that tests can watch and steer the read sequence from the
// host's side. Controlled through the probe's exports.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "entry/collaborators.h"
#include "protocol/calling_convention.h"
#include "protocol/descriptor_services.h"
#include "render/renderer_context.h"
#include "scene/scene.h"
#include "tests/entry/probe_collaborators.h"

struct Renderer {};

namespace {

struct ProbeState {
    bool sceneLoads = true;
    bool writerSucceeds = true;
    std::u16string loadedPath;
    int32_t loads = 0;
    bool startRenderer = true;
    bool throwOnBand = false;
    bool sizeDialogConfirms = false;
    int32_t dialogWidth = 0;
    int32_t dialogHeight = 0;
    int32_t sizeDialogRuns = 0;
    int32_t aboutBoxRuns = 0;
    bool throwFromAboutBox = false;
    SizeDialogValues dialogOpenedOn{};
    std::vector<int16_t> commands;
    Renderer renderer;
};

ProbeState& State() {
    static ProbeState state;
    return state;
}

Scene* LoadScene(const char16_t* path) {
    ProbeState& state = State();
    ++state.loads;
    state.loadedPath = path;
    if (!state.sceneLoads) return nullptr;
    void* block = AllocZeroed(sizeof(Scene));
    return block != nullptr ? InitScene(static_cast<Scene*>(block)) : nullptr;
}

// Makes a real, empty descriptor handle through the host's services, so that
// the handle's lending and disposal can be watched by the host.
int16_t WriteDescriptor(const DescriptorService* service, const ListService*, Scene** scene, HostHandle* where) {
    const bool loaded = *scene != nullptr;
    FreeScene(*scene);
    *scene = nullptr;
    if (!loaded || service == nullptr || !State().writerSucceeds) return 0;
    DescriptorRef descriptor = 0;
    service->newDescriptor(&descriptor);
    if (descriptor == 0) return 0;
    service->toHandle(descriptor, where);
    service->disposeDescriptor(descriptor);
    return *where != nullptr ? 1 : 0;
}

// Command 101 writes a pattern that names each pixel's row and column, so
// that a test can tell every delivered row from every other.
int16_t Render(int16_t command, RendererContext* context) {
    ProbeState& state = State();
    state.commands.push_back(command);
    switch (command) {
        case kCreateRenderer:
            if (state.startRenderer) context->renderer = &state.renderer;
            return 0;
        case kRenderBand:
            if (state.throwOnBand) throw std::runtime_error("probe: band refused");
            if (context->renderer == nullptr || context->bandPixels == nullptr) return 0;
            for (int32_t row = context->bandTop; row < context->bandBottom; ++row) {
                uint8_t* line = context->bandPixels + int64_t(row - context->bandTop) * context->bandStride;
                for (int32_t column = context->bandLeft; column < context->bandRight; ++column) {
                    uint8_t* pixel = line + int64_t(column) * 4;
                    pixel[0] = uint8_t(row);
                    pixel[1] = uint8_t(row >> 8);
                    pixel[2] = uint8_t(column);
                    pixel[3] = 0xA5;
                }
            }
            return 0;
        case kDestroyRenderer:
            context->renderer = nullptr;
            return 0;
        default:
            return -30500;
    }
}

bool AskSize(SizeDialogValues& values) {
    ProbeState& state = State();
    ++state.sizeDialogRuns;
    state.dialogOpenedOn = values;
    if (!state.sizeDialogConfirms) return false;
    values.width = state.dialogWidth;
    values.height = state.dialogHeight;
    return true;
}

void ShowAbout(void*) {
    ++State().aboutBoxRuns;
    if (State().throwFromAboutBox) throw std::runtime_error("probe: About box refused");
}

}  // namespace

const Collaborators& ProbeCollaborators() {
    static constexpr Collaborators kProbe{
        .loadScene = LoadScene,
        .writeSceneDescriptor = WriteDescriptor,
        .renderCommand = Render,
        .runSizeDialog = AskSize,
        .showAboutBox = ShowAbout,
    };
    return kProbe;
}

extern "C" {

__declspec(dllexport) void HOSTCALL ProbeReset() { State() = ProbeState{}; }

__declspec(dllexport) void HOSTCALL ProbeSetReader(int32_t sceneLoads, int32_t writerSucceeds) {
    State().sceneLoads = sceneLoads != 0;
    State().writerSucceeds = writerSucceeds != 0;
}

// Copies the path of the latest load, cut to `capacity` units with the
// terminator; answers how many loads there were.
__declspec(dllexport) int32_t HOSTCALL ProbeLoadedPath(char16_t* out, int32_t capacity) {
    const ProbeState& state = State();
    if (capacity > 0) {
        const std::size_t copied = state.loadedPath.copy(out, std::size_t(capacity - 1));
        out[copied] = u'\0';
    }
    return state.loads;
}

__declspec(dllexport) void HOSTCALL ProbeSetRenderer(int32_t starts, int32_t throwOnBand) {
    State().startRenderer = starts != 0;
    State().throwOnBand = throwOnBand != 0;
}

__declspec(dllexport) void HOSTCALL ProbeSetSizeDialog(int32_t confirms, int32_t width, int32_t height) {
    State().sizeDialogConfirms = confirms != 0;
    State().dialogWidth = width;
    State().dialogHeight = height;
}

// Copies up to `capacity` of the commands issued so far; answers how many there were.
__declspec(dllexport) int32_t HOSTCALL ProbeRenderCommands(int16_t* out, int32_t capacity) {
    const std::vector<int16_t>& commands = State().commands;
    for (int32_t i = 0; i < capacity && i < int32_t(commands.size()); ++i) out[i] = commands[i];
    return int32_t(commands.size());
}

__declspec(dllexport) void HOSTCALL ProbeSetAboutBoxThrows(int32_t throws) { State().throwFromAboutBox = throws != 0; }

// What the latest size dialog was opened on.
__declspec(dllexport) void HOSTCALL ProbeSizeDialogOpenedOn(SizeDialogValues* values) {
    *values = State().dialogOpenedOn;
}

__declspec(dllexport) void HOSTCALL ProbeDialogRuns(int32_t* sizeDialog, int32_t* aboutBox) {
    *sizeDialog = State().sizeDialogRuns;
    *aboutBox = State().aboutBoxRuns;
}
}
