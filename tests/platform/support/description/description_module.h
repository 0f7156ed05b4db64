// A loaded module that carries the given "EXVW" resources, language 1033:
// a copy of description_carrier.dll, with the resources written into it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dialog_description_test {

class DescriptionModule {
public:
    using Resources = std::vector<std::pair<uint16_t, std::vector<uint8_t>>>;

    // `name` names the copy, one per set of resources in a process.
    DescriptionModule(const std::wstring& name, const Resources& resources);
    ~DescriptionModule();
    DescriptionModule(const DescriptionModule&) = delete;
    DescriptionModule& operator=(const DescriptionModule&) = delete;

    // Null, with the reason in `failure`, when the copy could not be made or loaded.
    HINSTANCE instance() const { return instance_; }
    const std::string& failure() const { return failure_; }

private:
    HINSTANCE instance_ = nullptr;
    std::wstring path_;
    std::string failure_;
};

}  // namespace dialog_description_test
