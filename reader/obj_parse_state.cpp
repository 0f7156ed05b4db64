#include "reader/obj_parse_state.h"

#include <cstring>

#include "reader/growth_guess.h"
#include "reader/scene_building.h"

namespace {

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

}  // namespace

bool AddVertexData(OBJParse& p, VertexData kind, const double* c) {
    switch (kind) {
    case VertexData::position: return AppendVertex(p.mesh, c[0], c[1], c[2], p.vertexCapacity);
    case VertexData::uv: return AppendUV(p.mesh, c[0], c[1], p.uvCapacity);
    case VertexData::normal: return AppendNormal(p.mesh, c[0], c[1], c[2], p.normalCapacity);
    }
    return false;
}

bool StoreCorner(OBJParse& p, const CornerFields& corner, int32_t index, StoredCorner& stored) {
    if (p.notes != nullptr && (corner.vertex | corner.uv | corner.normal) < 0 &&
        !NoteBackwardIndices(p, corner, index)) {
        return false;
    }
    p.normalGiven |= corner.givesNormal;
    stored = {StoredIndex(corner.vertex, p.mesh.vertexCount), StoredIndex(corner.uv, p.mesh.uvCount),
              StoredIndex(corner.normal, p.mesh.normalCount)};
    return true;
}

bool AddFace(OBJParse& p, const int32_t* vertex, const int32_t* uv, const int32_t* normal, int32_t count) {
    PlanFaceRoom(p);
    Face face{};
    face.cornerCount = count;
    face.faceKind = kOBJFaceKind;
    face.faceMode = 1;
    face.materialIndex = p.currentMaterial;
    face.vertexIndices = CopyIndices(vertex, count);
    face.uvIndices = CopyIndices(uv, count);
    face.normalIndices = CopyIndices(normal, count);
    face.extraIndices = CopyIndices(nullptr, count);
    if (face.vertexIndices == nullptr || face.uvIndices == nullptr || face.normalIndices == nullptr ||
        face.extraIndices == nullptr || !AppendFace(p.mesh, face, p.faceCapacity)) {
        FreeFaceIndices(face);
        return false;
    }
    return true;
}
