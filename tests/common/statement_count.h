// What an OBJ file's text holds, counted from its bytes by a plain scan that
// shares nothing with the reader: an expectation that a reader fault cannot
// cancel out, also where the module and the tests run the same reader.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>

struct ObjStatements {
    int64_t positions = 0, uvs = 0, normals = 0, faces = 0, corners = 0;
    // Not compared: the corners whose third field, or the second after
    // "//", begins with a digit or a minus, and the materials used.
    int64_t cornersWithNormal = 0;
    std::set<std::string> usedMaterials;
    bool operator==(const ObjStatements& o) const {
        return positions == o.positions && uvs == o.uvs && normals == o.normals && faces == o.faces &&
               corners == o.corners;
    }
};

std::ostream& operator<<(std::ostream& out, const ObjStatements& c);

// Counted from the file's lines as PlainLines reads them; a face has one
// corner per word up to a comment.
ObjStatements CountObjStatements(const std::filesystem::path& path);
