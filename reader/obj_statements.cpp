#include "reader/obj_statements.h"

#include <cstdio>
#include <string_view>

#include "reader/face_corners.h"
#include "reader/file_paths.h"
#include "reader/mtl_parser.h"
#include "reader/number_scan.h"
#include "reader/obj_in_place.h"
#include "reader/obj_parse_state.h"
#include "reader/scene_building.h"
#include "scene/growable_array.h"

namespace {

bool ReadFace(OBJParse& p, Text& line) {
    GrowableArray<int32_t> vertex = p.corners.vertex.Grow();
    GrowableArray<int32_t> uv = p.corners.uv.Grow();
    GrowableArray<int32_t> normal = p.corners.normal.Grow();
    vertex.Clear();
    uv.Clear();
    normal.Clear();
    StoredCorner stored;
    for (CornerFields corner; NextCorner(line, corner);) {
        if (!StoreCorner(p, corner, p.corners.vertex.Count(), stored) || !vertex.Append(stored.vertex) ||
            !uv.Append(stored.uv) || !normal.Append(stored.normal)) {
            return false;
        }
    }
    return AddFace(p, p.corners.vertex.Items(), p.corners.uv.Items(), p.corners.normal.Items(),
                   p.corners.vertex.Count());
}

// The name is copied: the chunk's text goes to a later chunk before the
// calling thread applies the events.
bool NoteEvent(ChunkNotes& notes, const Text& name, bool library, int32_t faceCount) {
    const ChunkEvent event{faceCount, library, notes.names.Count(), static_cast<int32_t>(name.size())};
    GrowableArray<char> names = notes.names.Grow();
    for (const char* c = name.begin; c != name.end + 1; ++c) {
        if (!names.Append(*c)) return false;  // the terminator too
    }
    return notes.events.Grow().Append(event);
}

bool UseMaterial(OBJParse& p, Text& line) {
    Text name;
    NextWord(name, line);  // none selects the material with the empty name
    if (p.notes == nullptr) return SelectMaterial(p.context, name.begin, p.currentMaterial);
    return NoteEvent(*p.notes, name, false, p.mesh.faceCount);
}

bool ReadLibrary(OBJParse& p, Text& line) {
    Text name;
    if (!NextWord(name, line)) return true;
    if (p.notes == nullptr) return ReadNamedLibrary(p.context, name.begin, name.size());
    return NoteEvent(*p.notes, name, true, p.mesh.faceCount);
}

// False only when memory runs out.
bool ReadStatement(OBJParse& p, Text& line) {
    Text word;
    if (!NextWord(word, line)) return true;
    const std::string_view keyword = word.view();
    if (keyword == "v" || keyword == "vt" || keyword == "vn") {
        const VertexData kind = keyword == "v" ? VertexData::position
                                : keyword == "vt" ? VertexData::uv
                                                  : VertexData::normal;
        double c[3] = {0.0, 0.0, 0.0};
        ScanNumbers(line, c, NumbersOf(kind));
        return AddVertexData(p, kind, c);
    }
    if (keyword == "f") return ReadFace(p, line);
    if (keyword == "usemtl") return UseMaterial(p, line);
    if (keyword == "mtllib") return ReadLibrary(p, line);
    return true;  // "o", groups, comments and every other statement
}

}  // namespace

bool SelectMaterial(OBJParseContext& context, const char* name, int32_t& current) {
    if (FindOrAddMaterial(*context.scene, context.materials, name) == nullptr) return false;
    current = MaterialIndex(*context.scene, context.materials, name);
    return true;
}

// Read at once, so that the library fills the materials named so far and
// those it adds are there for the lines that follow. It opens through the
// same files as the model.
bool ReadNamedLibrary(OBJParseContext& context, const char* name, std::size_t length) {
    std::string_view folder;
    std::FILE* stream = OpenLibrary(context.path, {name, length}, context.settings.files, folder);
    if (stream == nullptr) return true;
    const bool parsed = ParseMTLStream(context, stream, folder);
    std::fclose(stream);
    return parsed;
}

bool ParseOBJLines(OBJParseContext& context, Mesh& mesh, LineReader& reader, int64_t size, ChunkNotes* notes,
                   bool& normalGiven) {
    OBJParse parse(context, mesh, reader, size, notes);
    while (!reader.AtEnd()) {
        if (context.settings.readInPlace) {
            const InPlace read = ReadLineInPlace(parse, reader);
            if (read == InPlace::failed) return false;
            if (read == InPlace::read) continue;
        }
        // Whole, however long: the tail of a long comment is no statement,
        // and a long face keeps every corner.
        Text line;
        if (!ReadWholeLine(reader, line) || !ReadStatement(parse, line)) return false;
    }
    normalGiven |= parse.normalGiven;
    return true;
}
