/*
 * Makes a DLL with chosen resources at run time by copying a carrier module to the temporary
 * folder, writing the resources into the copy and loading it. The steps run in that order, and the
 * first to fail records its reason and leaves the instance null. The destructor unloads the copy
 * and then deletes it.
 */
#include "tests/platform/support/description/description_module.h"

namespace dialog_description_test {

namespace {

std::wstring BesideThisProgram(const std::wstring& name) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + name;
}

}  // namespace

DescriptionModule::DescriptionModule(const std::wstring& name, const Resources& resources) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    path_ = std::wstring(temp) + name + L"_" + std::to_wstring(GetCurrentProcessId()) + L".dll";
    if (!CopyFileW(BesideThisProgram(L"description_carrier.dll").c_str(), path_.c_str(), FALSE)) {
        failure_ = "cannot copy description_carrier.dll: error " + std::to_string(GetLastError());
        return;
    }
    HANDLE update = BeginUpdateResourceW(path_.c_str(), FALSE);
    if (!update) {
        failure_ = "BeginUpdateResourceW failed: error " + std::to_string(GetLastError());
        return;
    }
    for (const auto& [id, bytes] : resources) {
        if (!UpdateResourceW(update, L"EXVW", MAKEINTRESOURCEW(id), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                             const_cast<uint8_t*>(bytes.data()), static_cast<DWORD>(bytes.size()))) {
            // The error is read before the update is abandoned, as that call may replace it.
            failure_ = "UpdateResourceW failed: error " + std::to_string(GetLastError());
            EndUpdateResourceW(update, TRUE);
            return;
        }
    }
    // Updates are only queued until this call writes them, so it has to come before loading.
    if (!EndUpdateResourceW(update, FALSE)) {
        failure_ = "EndUpdateResourceW failed: error " + std::to_string(GetLastError());
        return;
    }
    instance_ = LoadLibraryW(path_.c_str());
    if (!instance_) failure_ = "cannot load the copy: error " + std::to_string(GetLastError());
}

DescriptionModule::~DescriptionModule() {
    // Windows refuses to delete a DLL while it is loaded, so it is freed first.
    if (instance_) FreeLibrary(instance_);
    if (!path_.empty()) DeleteFileW(path_.c_str());
}

}  // namespace dialog_description_test
