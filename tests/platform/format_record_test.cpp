// The host's records as a 32-bit plug-in sees them: each field at the byte
// offset and with the width that the plug-in protocol gives it. The
// expected places are written out here, not taken from the declarations
// under test.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/host/format_record.h"
#include "platform/host/layer3d_record.h"
#include "platform/host/script_params.h"

namespace {

using namespace standin;

// Pins the byte layout of the host's records. Where measures a field's distance from the start of
// its record and its size, a FieldCase sets that measurement beside the expected numbers, and
// ExpectPlaces compares the two. The single test creates one object of each record type and puts
// all their fields through one table. Pointers and callbacks are expected to be 4 bytes wide, so
// the table can hold only in a 32-bit build.
struct Place {
    std::size_t offset;
    std::size_t width;
};

// Taking the field by reference keeps an array whole, so sizeof yields 8 for the four 16-bit
// entries of planeOrder and not the size of a pointer. The field must be a member of the very
// object passed as record, or the subtraction means nothing. A bit-field would not work here: it
// would bind to a temporary with an address of its own.
template <class Record, class Field>
Place Where(const Record& record, const Field& field) {
    return {static_cast<std::size_t>(reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&record)),
            sizeof field};
}

// Filled by position: the name printed on failure, the measured place, then the expected offset
// and width. The last two have the same type, so swapping them in a row still compiles.
struct FieldCase {
    const char* name;
    Place actual;
    std::size_t offset;
    std::size_t width;
};

// Uses EXPECT and not ASSERT, so one run names every field that is out of place. When a field is
// added or resized, those behind it shift as well; the first name reported for a record is then
// the one nearest to the cause, since the rows of each record are in ascending offset order.
void ExpectPlaces(const std::vector<FieldCase>& cases) {
    for (const FieldCase& c : cases) {
        EXPECT_EQ(c.actual.offset, c.offset) << c.name;
        EXPECT_EQ(c.actual.width, c.width) << c.name;
    }
}

TEST(HostRecords, FieldsSitWhereThePlugInLooks) {
    // The objects exist only to have addresses measured in them; no field's value is read.
    const FormatRecord r{};
    const BufferServices buffers{};
    const HandleServices handles{};
    const BasicServices basic{};
    const AboutRecord about{};
    const Layer3DRecord layer{};
    const ScriptParams params{};
    const ReadRoutines reading{};
    const WriteRoutines writing{};
    // Only the listed fields are compared. Bytes between them go unchecked, such as 54 and 55
    // between planeCount and resolutionH, and so do the total size of each record and the
    // signedness of a field. A new field needs a row of its own here to be covered.
    ExpectPlaces({
        {"abortTest", Where(r, r.abortTest), 4, 4},
        {"progressReport", Where(r, r.progressReport), 8, 4},
        {"memoryRequest", Where(r, r.memoryRequest), 12, 4},
        {"estimateLow", Where(r, r.estimateLow), 16, 4},
        {"estimateHigh", Where(r, r.estimateHigh), 20, 4},
        {"fileRef", Where(r, r.fileRef), 32, 2},
        {"colorMode", Where(r, r.colorMode), 44, 2},
        {"imageRows", Where(r, r.imageRows), 46, 2},
        {"imageColumns", Where(r, r.imageColumns), 48, 2},
        {"bitDepth", Where(r, r.bitDepth), 50, 2},
        {"planeCount", Where(r, r.planeCount), 52, 2},
        {"resolutionH", Where(r, r.resolutionH), 56, 4},
        {"resolutionV", Where(r, r.resolutionV), 60, 4},
        {"pixelData", Where(r, r.pixelData), 832, 4},
        {"area16", Where(r, r.area16), 836, 8},
        {"firstPlane", Where(r, r.firstPlane), 844, 2},
        {"lastPlane", Where(r, r.lastPlane), 846, 2},
        {"columnStride", Where(r, r.columnStride), 848, 2},
        {"rowStride", Where(r, r.rowStride), 852, 4},
        {"planeStride", Where(r, r.planeStride), 856, 4},
        {"planeOrder", Where(r, r.planeOrder), 860, 8},
        {"parameterHandle", Where(r, r.parameterHandle), 908, 4},
        {"allocateHandle", Where(r, r.allocateHandle), 912, 4},
        {"windowInfo", Where(r, r.windowInfo), 968, 4},
        {"bufferServices", Where(r, r.bufferServices), 972, 4},
        {"handleServices", Where(r, r.handleServices), 988, 4},
        {"commitArea", Where(r, r.commitArea), 1000, 4},
        {"scriptParams", Where(r, r.scriptParams), 1020, 4},
        {"basicServices", Where(r, r.basicServices), 1032, 4},
        {"requestedRows", Where(r, r.requestedRows), 1068, 4},
        {"requestedColumns", Where(r, r.requestedColumns), 1072, 4},
        {"renderPixels", Where(r, r.renderPixels), 1096, 1},
        {"wideAreaHost", Where(r, r.wideAreaHost), 1104, 4},
        {"wideAreaOn", Where(r, r.wideAreaOn), 1108, 4},
        {"imageRows32", Where(r, r.imageRows32), 1112, 4},
        {"imageColumns32", Where(r, r.imageColumns32), 1116, 4},
        {"area32", Where(r, r.area32), 1120, 16},
        {"propertyKey", Where(r, r.propertyKey), 1136, 4},
        {"propertyValue", Where(r, r.propertyValue), 1140, 4},
        {"fileSpec", Where(r, r.fileSpec), 1184, 4},
        {"layer3D", Where(r, r.layer3D), 1196, 4},

        {"buffer allocate", Where(buffers, buffers.allocate), 4, 4},
        {"buffer lock", Where(buffers, buffers.lock), 8, 4},
        {"buffer unlock", Where(buffers, buffers.unlock), 12, 4},
        {"buffer free", Where(buffers, buffers.free), 16, 4},
        {"handle new", Where(handles, handles.newHandle), 4, 4},
        {"handle dispose", Where(handles, handles.disposeHandle), 8, 4},
        {"service acquire", Where(basic, basic.acquire), 0, 4},
        {"service release", Where(basic, basic.release), 4, 4},
        {"about windowInfo", Where(about, about.windowInfo), 0, 4},
        {"about basicServices", Where(about, about.basicServices), 4, 4},
        {"layer sceneDescriptor", Where(layer, layer.sceneDescriptor), 4, 4},
        {"layer int32 at 12", Where(layer, layer.reserved12), 12, 4},
        {"layer int32 at 20", Where(layer, layer.reserved20), 20, 4},
        {"layer sceneDelivered", Where(layer, layer.sceneDelivered), 1084, 1},
        {"playMode", Where(params, params.playMode), 2, 2},
        {"recordMode", Where(params, params.recordMode), 4, 2},
        {"writeRoutines", Where(params, params.writeRoutines), 12, 4},
        {"readRoutines", Where(params, params.readRoutines), 16, 4},
        {"next key", Where(reading, reading.nextKey), 12, 4},
        {"get integer", Where(reading, reading.getInteger), 16, 4},
        {"put integer", Where(writing, writing.putInteger), 12, 4},
    });
}

}  // namespace
