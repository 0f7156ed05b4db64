#include "reader/obj_parser.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "reader/face_corners.h"
#include "reader/file_paths.h"
#include "reader/growth_guess.h"
#include "reader/mtl_parser.h"
#include "reader/number_scan.h"
#include "reader/obj_chunks.h"
#include "reader/obj_statements.h"
#include "reader/scene_building.h"
#include "reader/worker_pool.h"
#include "scene/growable_array.h"
#include "scene/scene_lists.h"

namespace {

// The indices of the face being read, gathered before its lists are made,
// so that each list is allocated once and at its size.
struct CornerLists {
    OwnedArray<int32_t> vertex;
    OwnedArray<int32_t> uv;
    OwnedArray<int32_t> normal;
};

struct OBJParse {
    OBJParse(OBJParseContext& c, Mesh& m, const LineReader& r, int64_t size, ChunkNotes* n)
        : context(c), mesh(m), reader(r), fileSize(size), notes(n) {}

    OBJParseContext& context;
    Mesh& mesh;
    const LineReader& reader;
    int64_t fileSize;  // 0 when unknown
    ChunkNotes* notes;  // a chunk's, which leaves the scene alone
    int64_t faceStart = 0;  // where the first face came, for GrowthGuess
    int32_t vertexCapacity = 8;
    int32_t normalCapacity = 8;
    int32_t uvCapacity = 8;
    int32_t faceCapacity = 8;
    int32_t currentMaterial = 0;
    CornerLists corners;
};

// Before each face is appended: notes where the first face came and, when
// the face array is full, gives it the room that the rest of the file likely
// needs. Faces are the largest array and come last or object by object, so
// the guess holds for them; positions, which often all come first, would be
// overrated and keep to doubling.
void PlanFaceRoom(OBJParse& p) {
    if (p.mesh.faceCount == 0) {
        p.faceStart = p.reader.Offset();
    } else if (p.mesh.faceCount == p.faceCapacity) {
        const int32_t room = GrowthGuess(p.mesh.faceCount, p.faceStart, p.reader.Offset(), p.fileSize);
        if (room > 0) ReserveFaces(p.mesh, room, p.faceCapacity);
    }
}

// File indices count from 1; a negative one counts back from the latest
// element read so far, so -1 is the last. 0 names nothing and stays invalid.
int32_t StoredIndex(int32_t fileIndex, int32_t count) {
    if (fileIndex > 0) return fileIndex - 1;
    if (fileIndex < 0) return count + fileIndex;
    return -1;
}

int32_t* CopyIndices(const int32_t* indices, int32_t count) {
    const std::size_t bytes = sizeof(int32_t) * static_cast<std::size_t>(count);
    int32_t* list = AllocArray<int32_t>(count);
    if (list != nullptr) {
        if (indices != nullptr) std::memcpy(list, indices, bytes);
        else std::memset(list, 0, bytes);
    }
    return list;
}

void FreeFaceLists(Face& face) {
    std::free(face.vertexIndices);
    std::free(face.uvIndices);
    std::free(face.normalIndices);
    std::free(face.extraIndices);
}

// A chunk cannot resolve an index that counts back past its own elements:
// it notes each one that counts back.
bool NoteBackwardIndices(OBJParse& p, const CornerFields& corner, int32_t count) {
    const IndexFixup fixups[] = {{p.mesh.faceCount, count, IndexKind::vertex},
                                 {p.mesh.faceCount, count, IndexKind::uv},
                                 {p.mesh.faceCount, count, IndexKind::normal}};
    const int32_t fields[] = {corner.vertex, corner.uv, corner.normal};
    for (int i = 0; i < 3; ++i) {
        if (fields[i] < 0 && !p.notes->fixups.Grow().Append(fixups[i])) return false;
    }
    return true;
}

bool ReadFace(OBJParse& p, Text& line) {
    GrowableArray<int32_t> vertex = p.corners.vertex.Grow();
    GrowableArray<int32_t> uv = p.corners.uv.Grow();
    GrowableArray<int32_t> normal = p.corners.normal.Grow();
    vertex.Clear();
    uv.Clear();
    normal.Clear();
    for (CornerFields corner; NextCorner(line, corner);) {
        if (p.notes != nullptr && (corner.vertex | corner.uv | corner.normal) < 0 &&
            !NoteBackwardIndices(p, corner, p.corners.vertex.Count())) {
            return false;
        }
        if (!vertex.Append(StoredIndex(corner.vertex, p.mesh.vertexCount)) ||
            !uv.Append(StoredIndex(corner.uv, p.mesh.uvCount)) ||
            !normal.Append(StoredIndex(corner.normal, p.mesh.normalCount))) {
            return false;
        }
    }
    const int32_t count = p.corners.vertex.Count();
    PlanFaceRoom(p);
    Face face{};
    face.cornerCount = count;
    face.faceKind = kOBJFaceKind;
    face.faceMode = 1;
    face.materialIndex = p.currentMaterial;
    face.vertexIndices = CopyIndices(p.corners.vertex.Items(), count);
    face.uvIndices = CopyIndices(p.corners.uv.Items(), count);
    face.normalIndices = CopyIndices(p.corners.normal.Items(), count);
    face.extraIndices = CopyIndices(nullptr, count);
    if (face.vertexIndices == nullptr || face.uvIndices == nullptr || face.normalIndices == nullptr ||
        face.extraIndices == nullptr || !AppendFace(p.mesh, face, p.faceCapacity)) {
        FreeFaceLists(face);
        return false;
    }
    return true;
}

// The name is copied: the text of an overlong line's piece does not last.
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
    if (p.notes == nullptr) return SelectMaterial(*p.context.scene, name.begin, p.currentMaterial);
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
    if (keyword == "v" || keyword == "vn") {
        double c[3] = {0.0, 0.0, 0.0};
        ScanNumbers(line, c, 3);
        return keyword == "v" ? AppendVertex(p.mesh, c[0], c[1], c[2], p.vertexCapacity)
                              : AppendNormal(p.mesh, c[0], c[1], c[2], p.normalCapacity);
    }
    if (keyword == "vt") {
        double c[2] = {0.0, 0.0};
        ScanNumbers(line, c, 2);
        return AppendUV(p.mesh, c[0], c[1], p.uvCapacity);
    }
    if (keyword == "f") return ReadFace(p, line);
    if (keyword == "usemtl") return UseMaterial(p, line);
    if (keyword == "mtllib") return ReadLibrary(p, line);
    return true;  // "o", groups, comments and every other statement
}

// The size of the stream in bytes, 0 when it cannot be told; -1 when the
// stream could not be set back to where it was.
int64_t StreamSize(std::FILE* stream) {
    const long here = std::ftell(stream);
    if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return 0;
    const long size = std::ftell(stream);
    if (std::fseek(stream, here, SEEK_SET) != 0) return -1;
    return size > 0 ? size : 0;
}

// The default material and the one mesh, in a fresh scene; null when memory
// runs out.
Mesh* PrepareOBJScene(Scene& scene) {
    Material* standard = FindOrAddMaterial(scene, kDefaultMaterialName);
    if (standard == nullptr) return nullptr;
    standard->diffuse = {1.0, 1.0, 1.0};
    Mesh* mesh = NewMesh("", 0, 0, 0, 0, 0, 0);
    if (mesh == nullptr) return nullptr;
    AppendToList(&scene.meshes, mesh);
    return mesh;
}

}  // namespace

bool SelectMaterial(Scene& scene, const char* name, int32_t& current) {
    if (FindOrAddMaterial(scene, name) == nullptr) return false;
    current = MaterialIndex(scene, name);
    return true;
}

// Read at once, so that the library fills the materials named so far and
// those it adds are there for the lines that follow.
bool ReadNamedLibrary(OBJParseContext& context, const char* name, std::size_t length) {
    char16_t path[kPathCapacity];
    if (!BuildLibraryPath(context.path, name, length, path)) return true;
    return ParseMTLFile(context, path);
}

bool ParseOBJLines(OBJParseContext& context, Mesh& mesh, LineReader& reader, int64_t size, ChunkNotes* notes) {
    OBJParse parse(context, mesh, reader, size, notes);
    while (!reader.AtEnd()) {
        Text line;
        // A line too long for the buffer goes on as lines of its own, which
        // are trimmed here; a whole line comes trimmed.
        if (ReadTextLine(reader, line) == LinePart::Piece) {
            TrimLeadingSpace(line);
            TrimTrailingSpace(line);
        }
        if (!ReadStatement(parse, line)) return false;
    }
    return true;
}

bool ParseOBJStream(OBJParseContext& context, std::FILE* stream) {
    Mesh* mesh = PrepareOBJScene(*context.scene);
    if (mesh == nullptr) return false;
    const int64_t fileSize = StreamSize(stream);
    if (fileSize < 0) return false;
    const int threads = context.threads > 0 ? context.threads : ReaderThreads();
    if (context.chunkSize > 0 || (threads > 1 && fileSize >= kChunkedFileSize)) {
        if (!ParseOBJChunks(context, stream, *mesh, fileSize, threads)) return false;
    } else {
        LineReader reader;
        if (!reader.Open(stream, context.readBlockSize, kLineBufferSize)) return false;
        if (!ParseOBJLines(context, *mesh, reader, fileSize, nullptr)) return false;
        // A file that could not be read to its end is no scene.
        if (reader.ReadFailed()) return false;
    }
    mesh->noNormals = mesh->normalCount == 0 ? 1 : 0;
    return true;
}

bool ParseOBJFile(OBJParseContext& context) {
    std::FILE* stream = OpenTextFile(context.path);
    if (stream == nullptr) return false;
    const bool parsed = ParseOBJStream(context, stream);
    std::fclose(stream);
    return parsed;
}
