/*
 * Turns the corpus folder into test parameters and test names, with an empty path as the one case
 * when no corpus is present.
 */
#include "tests/render/corpus_cases.h"

#include <cctype>

namespace fs = std::filesystem;

std::vector<fs::path> CorpusObjCases() {
    if (!corpus::Present()) return {fs::path()};
    return corpus::Files({".obj"});
}

std::string CorpusCaseName(const ::testing::TestParamInfo<fs::path>& info) {
    if (info.param.empty()) return "NoCorpus";
    std::string name = fs::relative(info.param, corpus::Folder()).string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    // The index keeps apart names that the replacement makes equal, such as a-b.obj and a_b.obj.
    return name + "_" + std::to_string(info.index);
}
