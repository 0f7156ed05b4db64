// The corpus's OBJ files as cases of a parameterised test, named after
// their paths; without the corpus, one case, which skips (SKIP_WITHOUT_CORPUS).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/corpus.h"

std::vector<std::filesystem::path> CorpusObjCases();
std::string CorpusCaseName(const ::testing::TestParamInfo<std::filesystem::path>& info);
