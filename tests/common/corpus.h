// The shared corpus of real OBJ and MTL files, read where it lies. The
// build's one setting, OBJFMT_CORPUS_DIR, names it; a checkout without it
// (no ../shared/ beside the source folder) skips the tests that need it and
// says why.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace corpus {

const std::filesystem::path& Folder();
bool Present();
std::string MissingReason();

// Every regular file under the corpus whose extension, in any case, is
// one of `extensions` (".obj", ".mtl"), in path order.
std::vector<std::filesystem::path> Files(std::initializer_list<std::string_view> extensions);

}  // namespace corpus

// Skips the calling test, with the reason, when the corpus is not there.
#define SKIP_WITHOUT_CORPUS()                                            \
    do {                                                                 \
        if (!corpus::Present()) GTEST_SKIP() << corpus::MissingReason(); \
    } while (false)
