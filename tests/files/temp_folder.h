// A folder of its own for each test, under the system's temporary folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    // Writes the bytes as they stand (no line-end translation); answers the
    // file's path. Folders in `name` are made.
    std::filesystem::path Write(const std::string& name, std::string_view bytes) const;
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};
