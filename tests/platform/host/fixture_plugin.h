// What the tests share with fixture_plugin.dll.
#pragma once

#include <cstdint>

#include "protocol/calling_convention.h"

// Answers one ENTRYPOINT1 call in place of the fixture's own open.
using FixtureHandler = void(HOSTCALL*)(int16_t selector, void* record, int16_t* result);
using FixtureSetHandlerProc = void(HOSTCALL*)(FixtureHandler handler);

struct FixtureRgba {
    uint8_t r, g, b, a;
};

// The colour of each pixel that the fixture's own open delivers: every
// row and column of a small document tells apart from every other.
inline FixtureRgba FixturePixel(int32_t row, int32_t column) {
    return {static_cast<uint8_t>(column * 50 + 10), static_cast<uint8_t>(row * 70 + 20), 0x40, 0xFF};
}
