#include "reader/obj_chunks.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "reader/growth_guess.h"
#include "reader/obj_statements.h"
#include "reader/scene_building.h"
#include "reader/worker_pool.h"
#include "scene/alloc_block.h"

namespace {

// Most chunks in flight: one per thread, so that no more threads than were
// allowed parse at once.
constexpr int kMostThreads = 256;

struct OBJChunk {
    PoolJob job;
    OBJParseContext* context = nullptr;  // read only by the worker
    char* text = nullptr;  // the chunk's bytes, with LineReader::TextRoom
    std::size_t size = 0;
    int64_t offset = 0;  // of its first byte in the file
    Mesh* mesh = nullptr;  // what the worker read
    ChunkNotes notes;
    bool parsed = false;  // false: memory ran out
};

// Runs on a worker, or on the calling thread when it reads alone.
void ParseChunk(void* argument) {
    OBJChunk& chunk = *static_cast<OBJChunk*>(argument);
    chunk.mesh = NewMesh("", 0, 0, 0, 0, 0, 0);
    if (chunk.mesh == nullptr) return;
    LineReader reader;
    reader.OpenText(chunk.text, chunk.size, kLineBufferSize);
    chunk.parsed = ParseOBJLines(*chunk.context, *chunk.mesh, reader, static_cast<int64_t>(chunk.size), &chunk.notes);
}

void FreeChunk(OBJChunk* chunk) {
    if (chunk->mesh != nullptr) {
        FreeMeshArrays(*chunk->mesh);
        std::free(chunk->mesh);
    }
    std::free(chunk->text);
    chunk->~OBJChunk();
    std::free(chunk);
}

// The last CR or LF in [from, to) of `text`, or `to`.
std::size_t LastLineEnd(const char* text, std::size_t from, std::size_t to) {
    for (std::size_t i = to; i > from; --i) {
        if (text[i - 1] == '\r' || text[i - 1] == '\n') return i - 1;
    }
    return to;
}

// Cuts the stream into chunks of whole lines: each ends just after a CR or
// LF, or at the end of the stream, so that its lines are the stream's.
class ChunkCutter {
public:
    ChunkCutter(std::FILE* stream, std::size_t chunkSize) : stream_(stream), chunkSize_(chunkSize) {}
    ChunkCutter(const ChunkCutter&) = delete;
    ChunkCutter& operator=(const ChunkCutter&) = delete;
    ~ChunkCutter() { std::free(carry_); }

    // The next chunk, or null: at the end of the stream, or when Failed().
    OBJChunk* Next();
    bool Ended() const { return ended_; }
    // Memory ran out, or the stream could not be read.
    bool Failed() const { return failed_; }

private:
    char* Fill(std::size_t& filled, std::size_t& cut);
    bool Carry(const char* bytes, std::size_t size);

    std::FILE* stream_;
    std::size_t chunkSize_;
    char* carry_ = nullptr;  // the start of a line that the last read cut off
    std::size_t carrySize_ = 0;
    std::size_t carryRoom_ = 0;
    int64_t offset_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

// Reads until the text holds a line end, or the stream ends; answers the
// text (null when memory ran out or the stream failed), its bytes and
// where the chunk ends.
char* ChunkCutter::Fill(std::size_t& filled, std::size_t& cut) {
    std::size_t room = carrySize_ + chunkSize_;
    auto* text = static_cast<char*>(AllocBlock(LineReader::TextRoom(room, kLineBufferSize)));
    if (text == nullptr) return nullptr;
    if (carrySize_ > 0) std::memcpy(text, carry_, carrySize_);
    filled = carrySize_;
    std::size_t scanned = carrySize_;  // the carried bytes hold no line end
    for (;;) {
        filled += std::fread(text + filled, 1, room - filled, stream_);
        if (std::ferror(stream_)) break;
        if (std::feof(stream_)) {
            ended_ = true;
            cut = filled;
            return text;
        }
        cut = LastLineEnd(text, scanned, filled);
        if (cut != filled) {
            ++cut;
            return text;
        }
        scanned = filled;
        if (filled == room) {
            // A line longer than the chunk: the chunk grows to hold it.
            room *= 2;
            auto* grown = static_cast<char*>(AllocBlock(LineReader::TextRoom(room, kLineBufferSize)));
            if (grown == nullptr) break;
            std::memcpy(grown, text, filled);
            std::free(text);
            text = grown;
        }
    }
    std::free(text);
    return nullptr;
}

bool ChunkCutter::Carry(const char* bytes, std::size_t size) {
    if (size > carryRoom_) {
        auto* room = static_cast<char*>(AllocBlock(size));
        if (room == nullptr) return false;
        std::free(carry_);
        carry_ = room;
        carryRoom_ = size;
    }
    if (size > 0) std::memcpy(carry_, bytes, size);
    carrySize_ = size;
    return true;
}

OBJChunk* ChunkCutter::Next() {
    std::size_t filled = 0;
    std::size_t cut = 0;
    char* text = Fill(filled, cut);
    if (text == nullptr) {
        failed_ = true;
        return nullptr;
    }
    // The bytes after the cut are copied away before the chunk is parsed in
    // place, which writes past its end.
    void* room = nullptr;
    if (cut == 0 || !Carry(text + cut, filled - cut) || (room = AllocBlock(sizeof(OBJChunk))) == nullptr) {
        std::free(text);
        failed_ = cut != 0;
        return nullptr;
    }
    auto* chunk = new (room) OBJChunk;
    chunk->text = text;
    chunk->size = cut;
    chunk->offset = offset_;
    offset_ += static_cast<int64_t>(cut);
    return chunk;
}

// The calling thread's side: the chunks go into the scene's mesh in file
// order.
struct Stitch {
    OBJParseContext& context;
    Mesh& mesh;
    int64_t fileSize;
    MeshCapacities capacities;
    int32_t currentMaterial = 0;
    int64_t faceStart = 0;  // where the first face came, for GrowthGuess
};

void GiveMaterial(Mesh& part, int32_t from, int32_t to, int32_t material) {
    for (int32_t i = from; i < to; ++i) part.faces[i].materialIndex = material;
}

// What the chunk's lines did to the scene, in their order.
bool ApplyEvents(Stitch& s, OBJChunk& chunk) {
    Mesh& part = *chunk.mesh;
    int32_t from = 0;
    for (std::size_t i = 0; i < chunk.notes.events.size(); ++i) {
        const ChunkEvent& event = chunk.notes.events[i];
        GiveMaterial(part, from, event.faceCount, s.currentMaterial);
        from = event.faceCount;
        const char* name = chunk.notes.names.data() + event.nameStart;
        const bool done = event.library ? ReadNamedLibrary(s.context, name, event.nameLength)
                                        : SelectMaterial(*s.context.scene, name, s.currentMaterial);
        if (!done) return false;
    }
    GiveMaterial(part, from, part.faceCount, s.currentMaterial);
    return true;
}

// The indices that counted back now count the elements of the chunks before.
void ResolveBackwardIndices(const Stitch& s, OBJChunk& chunk) {
    const int32_t before[] = {s.mesh.vertexCount, s.mesh.uvCount, s.mesh.normalCount};
    for (std::size_t i = 0; i < chunk.notes.fixups.size(); ++i) {
        const IndexFixup& fixup = chunk.notes.fixups[i];
        Face& face = chunk.mesh->faces[fixup.face];
        int32_t* const lists[] = {face.vertexIndices, face.uvIndices, face.normalIndices};
        lists[static_cast<int>(fixup.kind)][fixup.corner] += before[static_cast<int>(fixup.kind)];
    }
}

bool StitchChunk(Stitch& s, OBJChunk& chunk) {
    if (!chunk.parsed) return false;
    Mesh& part = *chunk.mesh;
    ResolveBackwardIndices(s, chunk);
    if (!ApplyEvents(s, chunk)) return false;
    if (part.faceCount > 0) {
        if (s.mesh.faceCount == 0) {
            s.faceStart = chunk.offset;
        } else if (s.mesh.faceCount + int64_t{part.faceCount} > s.capacities.faces) {
            const int64_t offset = chunk.offset + static_cast<int64_t>(chunk.size);
            const int32_t room = GrowthGuess(s.mesh.faceCount, s.faceStart, offset, s.fileSize);
            if (room > 0) ReserveFaces(s.mesh, room, s.capacities.faces);
        }
    }
    if (!AppendMeshArrays(s.mesh, part, s.capacities)) return false;
    part.faceCount = 0;  // their index arrays are the scene's now
    return true;
}

}  // namespace

bool ParseOBJChunks(OBJParseContext& context, std::FILE* stream, Mesh& mesh, int64_t fileSize, int threads) {
    if (threads > kMostThreads) threads = kMostThreads;
    if (threads > 1) threads = EnsureWorkers(threads) >= 1 ? threads : 1;
    if (threads < 1) threads = 1;
    const bool alone = threads == 1;
    ChunkCutter cutter(stream, context.chunkSize > 0 ? context.chunkSize : kChunkSize);
    Stitch stitch{context, mesh, fileSize, MeshCapacities{}};
    OBJChunk* inFlight[kMostThreads];
    int first = 0;
    int count = 0;
    bool ok = true;
    for (;;) {
        if (ok && !cutter.Ended() && count < threads) {
            OBJChunk* chunk = cutter.Next();
            if (chunk == nullptr) {
                ok = !cutter.Failed();
                continue;
            }
            chunk->context = &context;
            chunk->job.run = ParseChunk;
            chunk->job.argument = chunk;
            if (alone) ParseChunk(chunk);
            else SubmitJob(chunk->job);
            inFlight[(first + count) % threads] = chunk;
            ++count;
            continue;
        }
        if (count == 0) break;
        OBJChunk* chunk = inFlight[first];
        first = (first + 1) % threads;
        --count;
        if (!alone) WaitForJob(chunk->job);
        ok = ok && StitchChunk(stitch, *chunk);
        FreeChunk(chunk);
    }
    return ok;
}
