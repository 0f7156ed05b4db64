/*
 * Gives a test a folder whose name joins the test's name, a serial number and the clock, fills it
 * on request and deletes it when the object goes.
 */
#include "tests/files/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    static std::atomic<int> serial{0};
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string("objfmt-") + (test != nullptr ? test->name() : "run") + "-" +
                             std::to_string(serial++) + "-" +
                             std::to_string(fs::file_time_type::clock::now().time_since_epoch().count());
    root_ = fs::temp_directory_path() / name;
    fs::create_directories(root_);
}

TempFolder::~TempFolder() {
    // Errors go into a code, since an exception leaving the destructor would end the program.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

fs::path TempFolder::Write(const std::string& name, std::string_view bytes) const {
    const fs::path path = root_ / fs::u8path(name);
    fs::create_directories(path.parent_path());
    // Closed on return, so the caller can open the finished file.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

