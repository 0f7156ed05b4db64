#include "tests/render/corpus_cases.h"

#include <cctype>

#include "tests/reader/test_files.h"

namespace fs = std::filesystem;

std::vector<fs::path> CorpusCases(const fs::path& corpus) {
    if (!fs::is_directory(corpus)) return {fs::path()};
    return ObjFilesUnder(corpus);
}

std::string CorpusCaseName(const fs::path& corpus, const ::testing::TestParamInfo<fs::path>& info) {
    if (info.param.empty()) return "NoCorpus";
    std::string name = fs::relative(info.param, corpus).string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name + "_" + std::to_string(info.index);
}
