// The corpus's OBJ files as cases of a parameterised test, named after
// their paths; one empty path when there is no corpus, for the test to skip.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

std::vector<std::filesystem::path> CorpusCases(const std::filesystem::path& corpus);
std::string CorpusCaseName(const std::filesystem::path& corpus, const ::testing::TestParamInfo<std::filesystem::path>& info);
