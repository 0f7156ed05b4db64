// What an OBJ file's text says, counted here without the plug-in's reader,
// as an expectation that a fault shared by the module and the reader cannot
// cancel out: one position per statement "v", one face per statement "f"
// with one corner per word up to a comment. Lines end at CR or LF.
#pragma once

#include <cstdint>
#include <filesystem>

struct ObjTextCounts {
    int64_t positions = 0;
    int64_t faces = 0;
    int64_t corners = 0;
};

ObjTextCounts CountObjStatements(const std::filesystem::path& file);
