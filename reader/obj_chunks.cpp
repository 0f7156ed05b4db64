#include "reader/obj_chunks.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

#include "files/text_stream.h"
#include "reader/chunk_notes.h"
#include "reader/growth_guess.h"
#include "reader/obj_statements.h"
#include "reader/scene_building.h"
#include "scene/alloc_block.h"
#include "scene/alloc_block_heap.h"
#include "threads/worker_pool.h"

namespace {

constexpr int kMostThreads = kMostWorkers;
// Chunks whose entries are being placed, most at once.
constexpr int kMostPlacing = 2 * kMostThreads;
// A copy is spread over threads in slices of at least this many bytes.
constexpr std::size_t kCopySlice = std::size_t{1} << 20;

struct OBJChunk {
    PoolJob job;  // parses the chunk, then places its entries
    OBJParseContext* context = nullptr;  // read only by the worker
    char* text = nullptr;  // the chunk's bytes, with LineReader::TextRoom
    std::size_t room = 0;  // bytes that `text` holds
    std::size_t size = 0;
    int64_t offset = 0;  // of its first byte in the file
    const TextStream* source = nullptr;  // where the text came from, which says where it ends
    Mesh* mesh = nullptr;  // what the worker read
    ChunkNotes notes;
    bool parsed = false;  // false: memory ran out
    bool last = false;  // the text ended inside it
    bool normalGiven = false;  // by some corner of its faces
    int32_t firstMaterial = 0;  // of the faces before the first "usemtl"
    OwnedArray<int32_t> materials;  // the material after each of the notes' events
    // Where the chunk's entries go in the scene's mesh.
    Vec3* vertices = nullptr;
    Vec3* normals = nullptr;
    Vec2* uvs = nullptr;
    Face* faces = nullptr;
};

// The blocks of a worker's faces come from a heap of its own; those the
// scene keeps outlive it.
void InReadHeap(void (*work)(void*), void* argument) {
    const ThreadReadHeap heap;
    work(argument);
}

// Runs on a worker, or on the calling thread when it reads alone.
void ParseChunk(void* argument) noexcept {
    OBJChunk& chunk = *static_cast<OBJChunk*>(argument);
    // Looked for here rather than as the text is read: it takes every byte
    // of the file, which the calling thread reads alone.
    const std::size_t end = chunk.source->TextEnd(chunk.text, chunk.size);
    chunk.last = end != chunk.size;
    chunk.size = end;
    chunk.mesh = NewMesh("", 0, 0, 0, 0, 0, 0);
    if (chunk.mesh == nullptr) return;
    LineReader reader;
    reader.OpenText(chunk.text, chunk.size, kLineBufferSize);
    chunk.parsed = ParseOBJLines(*chunk.context, *chunk.mesh, reader, static_cast<int64_t>(chunk.size), &chunk.notes,
                                 chunk.normalGiven);
}

template <class Entry>
void Place(Entry* to, const Entry* from, int32_t count) {
    if (count > 0) std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(Entry));
}

void ReleaseMesh(OBJChunk& chunk) {
    if (chunk.mesh == nullptr) return;
    FreeMeshArrays(*chunk.mesh);
    ReleaseBlock(chunk.mesh);
    chunk.mesh = nullptr;
}

// Copies the chunk's entries where the calling thread put room for them,
// into memory that is touched here first, on as many threads as place.
void PlaceChunk(void* argument) noexcept {
    OBJChunk& chunk = *static_cast<OBJChunk*>(argument);
    Mesh& part = *chunk.mesh;
    Place(chunk.vertices, part.vertices, part.vertexCount);
    Place(chunk.normals, part.normals, part.normalCount);
    Place(chunk.uvs, part.uvs, part.uvCount);
    int32_t from = 0;
    int32_t material = chunk.firstMaterial;
    const auto placeFaces = [&](int32_t to) {
        for (int32_t i = from; i < to; ++i) part.faces[i].materialIndex = material;
        Place(chunk.faces + from, part.faces + from, to - from);
        from = to;
    };
    for (int32_t i = 0; i < chunk.notes.events.Count(); ++i) {
        placeFaces(chunk.notes.events.Items()[i].faceCount);
        material = chunk.materials.Items()[i];
    }
    placeFaces(part.faceCount);
    part.faceCount = 0;  // their index arrays are the scene's now
    ReleaseMesh(chunk);
}

void FreeChunk(OBJChunk* chunk) {
    ReleaseMesh(*chunk);
    ReleaseBlock(chunk->text);
    chunk->~OBJChunk();
    ReleaseBlock(chunk);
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
    ChunkCutter(std::FILE* stream, std::size_t chunkSize) : chunkSize_(chunkSize) { text_.Open(stream); }
    ChunkCutter(const ChunkCutter&) = delete;
    ChunkCutter& operator=(const ChunkCutter&) = delete;
    ~ChunkCutter() {
        ReleaseBlock(carry_);
        for (int i = 0; i < spareCount_; ++i) ReleaseBlock(spare_[i]);
    }

    // The next chunk, or null: at the end of the stream, or when Failed().
    OBJChunk* Next();
    // Takes back the text of a parsed chunk, for a later chunk to fill.
    void Recycle(OBJChunk& chunk);
    bool Ended() const { return ended_; }
    // Memory ran out, or the stream could not be read.
    bool Failed() const { return failed_; }

private:
    char* Fill(std::size_t& room, std::size_t& filled, std::size_t& cut);
    bool Carry(const char* bytes, std::size_t size);
    char* Text(std::size_t room);

    // Texts of parsed chunks, each with room for chunkSize_ bytes: memory
    // already touched, which fresh memory is not.
    char* spare_[kMostThreads] = {};
    int spareCount_ = 0;

    TextStream text_;  // the stream's text, as UTF-8 when it was UTF-16
    std::size_t chunkSize_;
    char* carry_ = nullptr;  // the start of a line that the last read cut off
    std::size_t carrySize_ = 0;
    std::size_t carryRoom_ = 0;
    int64_t offset_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

void ChunkCutter::Recycle(OBJChunk& chunk) {
    if (chunk.room == chunkSize_ && spareCount_ < kMostThreads) {
        spare_[spareCount_++] = chunk.text;
        chunk.text = nullptr;
    }
}

char* ChunkCutter::Text(std::size_t room) {
    if (room == chunkSize_ && spareCount_ > 0) return spare_[--spareCount_];
    return static_cast<char*>(AllocBlock(LineReader::TextRoom(room, kLineBufferSize)));
}

// Reads until the text holds a line end, or the stream ends; answers the
// text (null when memory ran out or the stream failed), the bytes it has
// room for, the bytes read and where the chunk ends.
char* ChunkCutter::Fill(std::size_t& room, std::size_t& filled, std::size_t& cut) {
    room = carrySize_ < chunkSize_ / 2 ? chunkSize_ : carrySize_ + chunkSize_;
    char* text = Text(room);
    if (text == nullptr) return nullptr;
    if (carrySize_ > 0) std::memcpy(text, carry_, carrySize_);
    filled = carrySize_;
    std::size_t scanned = carrySize_;  // the carried bytes hold no line end
    for (;;) {
        filled += text_.ReadPastEnd(text + filled, room - filled);
        if (text_.Failed()) break;
        if (text_.Ended()) {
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
            ReleaseBlock(text);
            text = grown;
        }
    }
    ReleaseBlock(text);
    return nullptr;
}

bool ChunkCutter::Carry(const char* bytes, std::size_t size) {
    if (size > carryRoom_) {
        auto* room = static_cast<char*>(AllocBlock(size));
        if (room == nullptr) return false;
        ReleaseBlock(carry_);
        carry_ = room;
        carryRoom_ = size;
    }
    if (size > 0) std::memcpy(carry_, bytes, size);
    carrySize_ = size;
    return true;
}

OBJChunk* ChunkCutter::Next() {
    std::size_t room = 0;
    std::size_t filled = 0;
    std::size_t cut = 0;
    char* text = Fill(room, filled, cut);
    if (text == nullptr) {
        failed_ = true;
        return nullptr;
    }
    // The bytes after the cut are copied away before the chunk is parsed in
    // place, which writes past its end.
    void* record = nullptr;
    if (cut == 0 || !Carry(text + cut, filled - cut) || (record = AllocBlock(sizeof(OBJChunk))) == nullptr) {
        ReleaseBlock(text);
        failed_ = cut != 0;
        return nullptr;
    }
    auto* chunk = new (record) OBJChunk;
    chunk->text = text;
    chunk->source = &text_;
    chunk->room = room;
    chunk->size = cut;
    chunk->offset = offset_;
    offset_ += static_cast<int64_t>(cut);
    return chunk;
}

// The calling thread's side: the chunks go into the scene's mesh in file
// order. Each gets its room there at once, and a worker copies its entries
// in while the next chunks are joined.
struct Stitch {
    WorkerPool& pool;
    OBJParseContext& context;
    Mesh& mesh;
    int64_t fileSize;
    int threads;
    ChunkCutter& cutter;
    MeshCapacities capacities;
    int32_t currentMaterial = 0;
    bool normalGiven = false;
    int64_t faceStart = 0;  // where the first face came, for GrowthGuess
    OBJChunk* placing[kMostPlacing] = {};
    int placingFirst = 0;
    int placingCount = 0;
};

void WaitForOldestPlacing(Stitch& s) {
    OBJChunk* chunk = s.placing[s.placingFirst];
    s.placingFirst = (s.placingFirst + 1) % kMostPlacing;
    --s.placingCount;
    s.pool.Wait(chunk->job);
    FreeChunk(chunk);
}

void WaitForPlacing(Stitch& s) {
    while (s.placingCount > 0) WaitForOldestPlacing(s);
}

// Moves a full array into its grown one, in slices on the workers, once
// every placing into the full one is done.
void CopyOnWorkers(void* context, void* to, const void* from, std::size_t bytes) {
    Stitch& s = *static_cast<Stitch*>(context);
    WaitForPlacing(s);
    std::size_t slices = bytes / kCopySlice;
    if (slices > static_cast<std::size_t>(s.threads)) slices = static_cast<std::size_t>(s.threads);
    if (slices < 2) {
        std::memcpy(to, from, bytes);
        return;
    }
    const std::size_t each = bytes / slices;
    s.pool.Run(static_cast<uint32_t>(slices), [&](uint32_t slice, int) {
        const std::size_t start = slice * each;
        std::memcpy(static_cast<char*>(to) + start, static_cast<const char*>(from) + start,
                    slice + 1 == slices ? bytes - start : each);
    });
}

// What the chunk's lines did to the scene, in their order; the faces get
// their materials as they are placed.
bool ApplyEvents(Stitch& s, OBJChunk& chunk) {
    chunk.firstMaterial = s.currentMaterial;
    GrowableArray<int32_t> materials = chunk.materials.Grow();
    for (int32_t i = 0; i < chunk.notes.events.Count(); ++i) {
        const ChunkEvent& event = chunk.notes.events.Items()[i];
        const char* name = chunk.notes.names.Items() + event.nameStart;
        const bool done = event.library
                              ? ReadNamedLibrary(s.context, name, static_cast<std::size_t>(event.nameLength))
                              : SelectMaterial(s.context, name, s.currentMaterial);
        if (!done || !materials.Append(s.currentMaterial)) return false;
    }
    return true;
}

// The indices that counted back now count the elements of the chunks before.
void ResolveBackwardIndices(const Stitch& s, OBJChunk& chunk) {
    const int32_t before[] = {s.mesh.vertexCount, s.mesh.uvCount, s.mesh.normalCount};
    for (int32_t i = 0; i < chunk.notes.fixups.Count(); ++i) {
        const IndexFixup& fixup = chunk.notes.fixups.Items()[i];
        Face& face = chunk.mesh->faces[fixup.face];
        int32_t* const lists[] = {face.vertexIndices, face.uvIndices, face.normalIndices};
        lists[static_cast<int>(fixup.kind)][fixup.corner] += before[static_cast<int>(fixup.kind)];
    }
}

// Takes the chunk, parsed; false when the parse fails, and the chunk is
// then the caller's to release.
bool StitchChunk(Stitch& s, OBJChunk& chunk) {
    if (!chunk.parsed) return false;
    s.cutter.Recycle(chunk);
    Mesh& part = *chunk.mesh;
    ResolveBackwardIndices(s, chunk);
    if (!ApplyEvents(s, chunk)) return false;
    s.normalGiven |= chunk.normalGiven;
    const bool alone = s.threads == 1;
    const BlockCopy copy = alone ? kCopyHere : BlockCopy{CopyOnWorkers, &s};
    if (part.faceCount > 0) {
        if (s.mesh.faceCount == 0) {
            s.faceStart = chunk.offset;
        } else if (s.mesh.faceCount + int64_t{part.faceCount} > s.capacities.faces) {
            // The rate counts the chunk's own faces up to its end.
            const int64_t offset = chunk.offset + static_cast<int64_t>(chunk.size);
            const int32_t faces = static_cast<int32_t>(std::min<int64_t>(
                s.mesh.faceCount + int64_t{part.faceCount}, std::numeric_limits<int32_t>::max()));
            const int32_t room = GrowthGuess(faces, s.faceStart, offset, s.fileSize);
            if (room > 0) ReserveFaces(s.mesh, room, s.capacities.faces, copy);
        }
    }
    if (!MakeRoomForPart(s.mesh, part, s.capacities, copy)) return false;
    chunk.vertices = s.mesh.vertices + s.mesh.vertexCount;
    chunk.normals = s.mesh.normals + s.mesh.normalCount;
    chunk.uvs = s.mesh.uvs + s.mesh.uvCount;
    chunk.faces = s.mesh.faces + s.mesh.faceCount;
    s.mesh.vertexCount += part.vertexCount;
    s.mesh.normalCount += part.normalCount;
    s.mesh.uvCount += part.uvCount;
    s.mesh.faceCount += part.faceCount;
    if (alone) {
        PlaceChunk(&chunk);
        FreeChunk(&chunk);
        return true;
    }
    if (s.placingCount == kMostPlacing) WaitForOldestPlacing(s);
    chunk.job.run = PlaceChunk;
    s.pool.Submit(chunk.job);
    s.placing[(s.placingFirst + s.placingCount) % kMostPlacing] = &chunk;
    ++s.placingCount;
    return true;
}

}  // namespace

bool ParseOBJChunks(OBJParseContext& context, std::FILE* stream, Mesh& mesh, int64_t fileSize, int threads,
                    bool& normalGiven) {
    // The calling thread reads and joins beside `threads` workers. The pool
    // holds the cap on them, so every array below sized for the most
    // threads holds a slot for each of theirs.
    WorkerPool pool(threads > 1 ? threads + 1 : 1, InReadHeap);
    const int workers = pool.Threads() - 1;
    threads = workers > 1 ? workers : 1;
    const bool alone = threads == 1;
    ChunkCutter cutter(stream, context.settings.chunkSize > 0 ? context.settings.chunkSize : kChunkSize);
    Stitch stitch{pool, context, mesh, fileSize, threads, cutter, MeshCapacities{}};
    OBJChunk* inFlight[kMostThreads];
    int first = 0;
    int count = 0;
    bool ok = true;
    bool ended = false;  // the text ended inside a chunk that was joined
    for (;;) {
        if (ok && !ended && !cutter.Ended() && count < threads) {
            // Chunks still being placed hold their memory too: no more than
            // two for each thread are alive at once.
            if (count + stitch.placingCount >= 2 * threads && stitch.placingCount > 0) WaitForOldestPlacing(stitch);
            OBJChunk* chunk = cutter.Next();
            if (chunk == nullptr) {
                ok = !cutter.Failed();
                continue;
            }
            chunk->context = &context;
            chunk->job.run = ParseChunk;
            chunk->job.argument = chunk;
            if (alone) ParseChunk(chunk);
            else pool.Submit(chunk->job);
            inFlight[(first + count) % threads] = chunk;
            ++count;
            continue;
        }
        if (count == 0) break;
        OBJChunk* chunk = inFlight[first];
        first = (first + 1) % threads;
        --count;
        if (!alone) pool.Wait(chunk->job);
        if (ok && !ended) {
            const bool last = chunk->last;  // the chunk is gone once joined
            if (StitchChunk(stitch, *chunk)) {
                ended = last;
                continue;
            }
            ok = false;
        }
        FreeChunk(chunk);
    }
    WaitForPlacing(stitch);
    normalGiven |= stitch.normalGiven;
    return ok;
}
