/*
 * Drives the runtime directly through its two exports, looked up once and shared by making and
 * retiring instances. The calls go in the order NewInstance, LoadScene, DrawBand: the scene is
 * handed over through a small in-memory stream, and each DrawBand fills one band of rows in the
 * caller's memory.
 */
#include "tests/runtime/runtime_driver.h"

#include <cstdlib>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include "platform/runtime/instance/runtime_exports.h"
#endif

#include "protocol/runtime_records.h"

namespace runtime_driver {
namespace {

struct Exports {
    CreateInstanceProc create = nullptr;
    RetireInstanceProc retire = nullptr;
};

#if defined(_WIN32)
// required\rt3d.dll beside the program, where the plug-in finds it.
Exports LoadExports() {
    wchar_t path[4096];
    const DWORD length = GetModuleFileNameW(nullptr, path, 4096);
    std::wstring folder(path, length);
    folder.erase(folder.find_last_of(L'\\') + 1);
    // With a full path, this flag has the loader search the library's own folder, not the
    // program's, for what it depends on.
    HMODULE module = LoadLibraryExW((folder + L"required\\rt3d.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) return {};
    return {reinterpret_cast<CreateInstanceProc>(reinterpret_cast<void*>(GetProcAddress(module, kCreateInstanceExport))),
            reinterpret_cast<RetireInstanceProc>(reinterpret_cast<void*>(GetProcAddress(module, kRetireInstanceExport)))};
}
void SetThreads(int threads) { _putenv_s("RT3D_THREADS", std::to_string(threads).c_str()); }
#else
Exports LoadExports() { return {V4CCreateInstanceRT, V4CRetireInstanceRT}; }
void SetThreads(int threads) { setenv("RT3D_THREADS", std::to_string(threads).c_str(), 1); }
#endif

const Exports& TheExports() {
    static const Exports exports = LoadExports();
    return exports;
}

}  // namespace

BlockStream::BlockStream(std::vector<uint8_t> bytes, const char16_t* name) : bytes_(std::move(bytes)) {
    SetName(name);
}

void BlockStream::Destroy(uint32_t releaseMemory) {
    if (releaseMemory != 0)
        delete this;
    else
        this->~BlockStream();
}

int32_t BlockStream::Release() {
    // Kept in a local, because the member is gone once the object deletes itself.
    const int32_t left = --references_;
    if (left == 0) delete this;
    return left;
}

// All or nothing: of 8 bytes with the position at 5, asking for 3 gives 3, while asking for 4
// gives 0 and leaves the position at 5.
uint32_t BlockStream::Read(void* destination, uint32_t length) {
    if (position_ + length > Size()) return 0;
    std::memcpy(destination, bytes_.data() + position_, length);
    position_ += length;
    return length;
}

int64_t BlockStream::Seek(int64_t offset, int32_t origin) {
    position_ = origin == 1 ? position_ + offset : origin == 2 ? Size() - offset - 1 : offset;
    return position_;
}

// The stream carries the pointer's own bytes, 8 in a 64-bit build, not the scene, so the scene
// must stay alive while the runtime uses that address.
BlockStream* SceneStream(const void* scene, const char16_t* name) {
    std::vector<uint8_t> address(sizeof scene);
    std::memcpy(address.data(), &scene, sizeof scene);
    return new BlockStream(std::move(address), name);
}

void InstanceRetire::operator()(RuntimeInstance* instance) const {
    if (instance != nullptr) TheExports().retire(instance);
}

OwnedInstance NewInstance(int threads) {
    const Exports& exports = TheExports();
    // Checked before creating, so that no instance is made that could not be retired.
    if (exports.create == nullptr || exports.retire == nullptr) return nullptr;
    SetThreads(threads);
    return OwnedInstance(exports.create());
}

bool LoadScene(RuntimeInstance& r, const void* scene, const char16_t* streamName, int width, int height) {
    if (r.Initialise(0) == 0 || r.SetViewport(nullptr, 0, 0, width, height, width, height, 0, 0, 10, 10) == 0)
        return false;
    DeviceRecord device{};
    r.GetDefaultDevice(&device);
    r.SelectDevice(device.deviceId);
    BlockStream* stream = SceneStream(scene, streamName);
    const bool read = r.ReadScene(stream, 0, 0) != 0;
    // Done before the result is looked at, so that a failed read frees the stream too.
    stream->Destroy(1);
    if (!read) return false;
    r.PostLoadSetup(0, 1, -1);
    r.SetNamedMode(u"Rotate", 0);
    const int32_t one = 1, minusTwo = -2;
    const double levels[4] = {0.7, 0.7, 0.7, 0.7};
    r.SetProperty(kPropertyLightingMode, &one);
    r.SetProperty(kPropertyAmbientLevels, levels);
    r.SetProperty(kPropertyLightingMode, &minusTwo);
    return true;
}

// The buffer holds the band, not the picture: with top 40 and rows 20, picture rows 40 to 59 land
// in its rows 0 to 19.
void DrawBand(RuntimeInstance& r, int width, int height, int top, int rows, uint8_t* pixels, int32_t stride) {
    DeviceRecord current{};
    r.GetCurrentDevice(&current);
    if (current.deviceKind == 0) {
        for (uint32_t i = 0, count = r.GetDeviceCount(); i < count; ++i) {
            DeviceRecord d{};
            r.GetDeviceInfo(i, &d);
            // Nine bytes take in the terminator, so a longer name that begins with Software does
            // not match.
            if (std::memcmp(d.deviceName, "Software", 9) == 0) r.SelectDevice(d.deviceId);
        }
        r.CommitDevice();
    }
    const double renderValue = 0.0;
    const uint8_t progressive = 0;
    r.SetProperty(kPropertyRenderParameter, &renderValue);
    r.SetProperty(kPropertyProgressive, &progressive);
    r.SetViewport(nullptr, 0, 0, width, height, width, height, 0, top, width, rows);
    const RenderTarget target{width, rows, stride, pixels};
    r.RenderToMemory(&target);
}

}  // namespace runtime_driver
