/*
 * Finds the corpus folder named by the build and lists its files by extension.
 */
#include "tests/common/corpus.h"

#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;

namespace corpus {

namespace {

std::string Lowered(std::string text) {
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

const fs::path& Folder() {
    static const fs::path folder(OBJFMT_CORPUS_DIR);
    return folder;
}

bool Present() {
    // With an error code, a missing folder answers false instead of throwing. Files has no such
    // guard, so callers check Present first.
    std::error_code error;
    return fs::is_directory(Folder(), error);
}

std::string MissingReason() {
    return "no corpus at " + Folder().string() + " (the build's OBJFMT_CORPUS_DIR)";
}

std::vector<fs::path> Files(std::initializer_list<std::string_view> extensions) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(Folder())) {
        const std::string extension = Lowered(entry.path().extension().string());
        if (entry.is_regular_file() && std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no specified order; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace corpus
