#include "files/whole_file.h"

#include <limits>
#include <new>

int64_t StreamSize(std::FILE* stream) {
    const long here = std::ftell(stream);
    if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return 0;
    const long size = std::ftell(stream);
    if (std::fseek(stream, here, SEEK_SET) != 0) return -1;
    return size > 0 ? size : 0;
}

bool ReadWholeFile(std::FILE* stream, std::unique_ptr<uint8_t[]>& block, uint32_t& length) {
    const int64_t size = StreamSize(stream);
    if (size < 0 || size > int64_t{std::numeric_limits<uint32_t>::max()}) return false;
    length = static_cast<uint32_t>(size);
    block.reset(new (std::nothrow) uint8_t[length == 0 ? 1 : length]);
    // Nothing may follow what the size promised: a file that could not be
    // measured reads as empty only when it is.
    return block != nullptr && std::fread(block.get(), 1, length, stream) == length && std::fgetc(stream) == EOF;
}
