// The host's records, both as the host lays them out (the pinned structs)
// and as the plug-in reaches them (its offset view): each field at the byte
// offset and with the width that the protocol gives it. The expected places
// are written out here, not taken from the declarations under test.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "protocol/format_record.h"
#include "protocol/host_record_fields.h"
#include "protocol/layer3d_record.h"
#include "protocol/script_params.h"

namespace {

// A field's position as the byte distance from the start of its own record, and its size in bytes.
// Offsets of different records do not compare: several fields in the table lie at 4, each counted
// from the record it belongs to.
struct Place {
    std::size_t offset;
    std::size_t width;
};

// Measures the field in a real object, so the answer includes whatever padding the struct has. The
// field must be a member of the very object passed as the record. Both come by reference because a
// copy would have an address of its own and the distance would mean nothing.
template <class Record, class Field>
Place Where(const Record& record, const Field& field) {
    // Subtracting as char pointers counts bytes, so pixelData is expected to come out as 832.
    // Field is deduced through a reference, so an array member would keep its array type and
    // sizeof would count all its elements, not a pointer.
    return {static_cast<std::size_t>(reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&record)),
            sizeof field};
}

// Where the plug-in's view places a field.
template <class Field>
Place At() {
    // Needs no object: the offset is a static member of the field's descriptor, and the width is
    // the size of its Type. A descriptor with the wrong Type therefore fails on the width even
    // when its offset is right.
    return {Field::offset, sizeof(typename Field::Type)};
}

// One row of the table. Rows are filled by position, so these members must stay in the order the
// rows use: name, host place, plug-in place, then the expected numbers. Offset and width share a
// type, so swapping them would still compile and show only as failing checks.
struct FieldCase {
    const char* name;
    Place host;
    Place plugin;
    std::size_t offset;
    std::size_t width;
};

// Holds each side against the expected numbers and not against the other side, so two declarations
// that are wrong in the same way still fail. EXPECT lets the loop go on after a mismatch, so one
// shifted field shows up together with the later fields that it moved.
void ExpectPlaces(const std::vector<FieldCase>& cases) {
    for (const FieldCase& c : cases) {
        // The same four checks serve all rows, so the message has to name both the side and the
        // field.
        EXPECT_EQ(c.host.offset, c.offset) << "host's " << c.name;
        EXPECT_EQ(c.host.width, c.width) << "host's " << c.name;
        EXPECT_EQ(c.plugin.offset, c.offset) << "plug-in's " << c.name;
        EXPECT_EQ(c.plugin.width, c.width) << "plug-in's " << c.name;
    }
}

// The table does not cover each byte of a record. Bytes 24 to 31 of FormatRecord, between the end
// of estimateHigh (20 + 4) and fileRef (32), have no row, yet four bytes added there would push
// fileRef to 36 and fail its row.
TEST(HostRecords, BothSidesPlaceEveryFieldAtItsOffset) {
    // These objects exist only to be measured: Where takes addresses and reads no field. The
    // braces matter because a const object of a plain struct needs an initializer.
    const FileSpec file{};
    const WindowInfo window{};
    const FormatRecord r{};
    const BufferServices buffers{};
    const HandleServices handles{};
    const BasicServices basic{};
    const AboutRecord about{};
    const Layer3DRecord layer{};
    const ScriptParams params{};
    const ReadRoutines reading{};
    const WriteRoutines writing{};
    // Rows can be checked against their neighbours by adding: area16 at 836 with width 8 ends at
    // 844, where firstPlane starts. columnStride ends at 850 but rowStride starts at 852, so the
    // two bytes between belong to neither. The sides may name a field differently, as
    // disposeHandle and dispose at 8.
    ExpectPlaces({
        {"abortTest", Where(r, r.abortTest), At<format_record::abortTest>(), 4, 4},
        {"progressReport", Where(r, r.progressReport), At<format_record::progressReport>(), 8, 4},
        {"memoryRequest", Where(r, r.memoryRequest), At<format_record::memoryRequest>(), 12, 4},
        {"estimateLow", Where(r, r.estimateLow), At<format_record::estimateLow>(), 16, 4},
        {"estimateHigh", Where(r, r.estimateHigh), At<format_record::estimateHigh>(), 20, 4},
        {"fileRef", Where(r, r.fileRef), At<format_record::fileRef>(), 32, 2},
        {"colorMode", Where(r, r.colorMode), At<format_record::colorMode>(), 44, 2},
        {"imageRows", Where(r, r.imageRows), At<format_record::imageRows>(), 46, 2},
        {"imageColumns", Where(r, r.imageColumns), At<format_record::imageColumns>(), 48, 2},
        {"bitDepth", Where(r, r.bitDepth), At<format_record::bitDepth>(), 50, 2},
        {"planeCount", Where(r, r.planeCount), At<format_record::planeCount>(), 52, 2},
        {"resolutionH", Where(r, r.resolutionH), At<format_record::resolutionH>(), 56, 4},
        {"resolutionV", Where(r, r.resolutionV), At<format_record::resolutionV>(), 60, 4},
        {"pixelData", Where(r, r.pixelData), At<format_record::pixelData>(), 832, 4},
        {"area16", Where(r, r.area16), At<format_record::area16>(), 836, 8},
        {"firstPlane", Where(r, r.firstPlane), At<format_record::firstPlane>(), 844, 2},
        {"lastPlane", Where(r, r.lastPlane), At<format_record::lastPlane>(), 846, 2},
        {"columnStride", Where(r, r.columnStride), At<format_record::columnStride>(), 848, 2},
        {"rowStride", Where(r, r.rowStride), At<format_record::rowStride>(), 852, 4},
        {"planeStride", Where(r, r.planeStride), At<format_record::planeStride>(), 856, 4},
        {"planeOrder", Where(r, r.planeOrder), At<format_record::planeOrder>(), 860, 8},
        {"parameterHandle", Where(r, r.parameterHandle), At<format_record::parameterHandle>(), 908, 4},
        {"allocateHandle", Where(r, r.allocateHandle), At<format_record::allocateHandle>(), 912, 4},
        {"windowInfo", Where(r, r.windowInfo), At<format_record::windowInfo>(), 968, 4},
        {"bufferServices", Where(r, r.bufferServices), At<format_record::bufferServices>(), 972, 4},
        {"handleServices", Where(r, r.handleServices), At<format_record::handleServices>(), 988, 4},
        {"commitArea", Where(r, r.commitArea), At<format_record::commitArea>(), 1000, 4},
        {"scriptParams", Where(r, r.scriptParams), At<format_record::scriptParams>(), 1020, 4},
        {"basicServices", Where(r, r.basicServices), At<format_record::basicServices>(), 1032, 4},
        {"requestedRows", Where(r, r.requestedRows), At<format_record::requestedRows>(), 1068, 4},
        {"requestedColumns", Where(r, r.requestedColumns), At<format_record::requestedColumns>(), 1072, 4},
        {"renderPixels", Where(r, r.renderPixels), At<format_record::renderPixels>(), 1096, 1},
        {"wideAreaHost", Where(r, r.wideAreaHost), At<format_record::wideAreaHost>(), 1104, 4},
        {"wideAreaOn", Where(r, r.wideAreaOn), At<format_record::wideAreaOn>(), 1108, 4},
        {"imageRows32", Where(r, r.imageRows32), At<format_record::imageRows32>(), 1112, 4},
        {"imageColumns32", Where(r, r.imageColumns32), At<format_record::imageColumns32>(), 1116, 4},
        {"area32", Where(r, r.area32), At<format_record::area32>(), 1120, 16},
        {"propertyKey", Where(r, r.propertyKey), At<format_record::propertyKey>(), 1136, 4},
        {"propertyValue", Where(r, r.propertyValue), At<format_record::propertyValue>(), 1140, 4},
        {"fileSpec", Where(r, r.fileSpec), At<format_record::fileSpec>(), 1184, 4},
        {"layer3D", Where(r, r.layer3D), At<format_record::layer3D>(), 1196, 4},

        {"buffer allocate", Where(buffers, buffers.allocate), At<buffer_services::allocate>(), 4, 4},
        {"buffer lock", Where(buffers, buffers.lock), At<buffer_services::lock>(), 8, 4},
        {"buffer unlock", Where(buffers, buffers.unlock), At<buffer_services::unlock>(), 12, 4},
        {"buffer free", Where(buffers, buffers.free), At<buffer_services::free>(), 16, 4},
        {"handle new", Where(handles, handles.newHandle), At<handle_services::newHandle>(), 4, 4},
        {"handle dispose", Where(handles, handles.disposeHandle), At<handle_services::dispose>(), 8, 4},
        {"service acquire", Where(basic, basic.acquire), At<basic_services::acquire>(), 0, 4},
        {"service release", Where(basic, basic.release), At<basic_services::release>(), 4, 4},
        {"about windowInfo", Where(about, about.windowInfo), At<about_record::windowInfo>(), 0, 4},
        {"about basicServices", Where(about, about.basicServices), At<about_record::basicServices>(), 4, 4},
        {"layer sceneDescriptor", Where(layer, layer.sceneDescriptor), At<layer_record::sceneDescriptor>(), 4, 4},
        {"layer int32 at 12", Where(layer, layer.reserved12), At<layer_record::reserved12>(), 12, 4},
        {"layer int32 at 20", Where(layer, layer.reserved20), At<layer_record::reserved20>(), 20, 4},
        {"layer sceneDelivered", Where(layer, layer.sceneDelivered), At<layer_record::sceneDelivered>(), 1084, 1},
        {"playMode", Where(params, params.playMode), At<script_params::playMode>(), 2, 2},
        {"recordMode", Where(params, params.recordMode), At<script_params::recordMode>(), 4, 2},
        {"writeRoutines", Where(params, params.writeRoutines), At<script_params::writeRoutines>(), 12, 4},
        {"readRoutines", Where(params, params.readRoutines), At<script_params::readRoutines>(), 16, 4},
        {"next key", Where(reading, reading.nextKey), At<read_routines::nextKey>(), 12, 4},
        {"get integer", Where(reading, reading.getInteger), At<read_routines::getInteger>(), 16, 4},
        {"file path", Where(file, file.path), At<file_spec::path>(), 0, 4},
        {"main window", Where(window, window.mainWindow), At<window_info::mainWindow>(), 0, 4},
        {"put integer", Where(writing, writing.putInteger), At<write_routines::putInteger>(), 12, 4},
    });
}

}  // namespace
