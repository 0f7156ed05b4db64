// Writes the seed handles of descriptor_handle_fuzz into the folder named on
// the command line: trees of every value type and of the scene's shape,
// made through the services as a plug-in makes them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/stores/handles.h"

namespace {

using standin::DescriptorServiceTable;
using standin::ListServiceTable;

// Every tree below is built through these two tables, so main can judge the whole run by the
// services' own counts of live references and faults.
const DescriptorService& ds = DescriptorServiceTable();
const ListService& ls = ListServiceTable();

// The caller owns the reference and must either dispose of it or hand it on to a list or to Write.
DescriptorRef NewDescriptor() {
    DescriptorRef d = 0;
    ds.newDescriptor(&d);
    return d;
}

ListRef NewList() {
    ListRef l = 0;
    ls.newList(&l);
    return l;
}

// Appends one object of `classCode` to a new list stored under `key`, and
// answers the object.
DescriptorRef AddObjectList(DescriptorRef into, FourCC key, FourCC classCode) {
    // Neither the new list nor the new object is disposed of here, though main accepts no live
    // reference at the end: appendObject and setList take them over. That is why the object is
    // fetched again through the stored list.
    const ListRef list = NewList();
    const DescriptorRef object = NewDescriptor();
    ls.appendObject(list, classCode, object);
    ds.setList(into, key, list);
    ListRef held = 0;
    ds.getList(into, key, &held);
    FourCC found = classCode;
    DescriptorRef again = 0;
    ls.objectAt(held, 0, &found, &again);
    // The list reference from getList is a separate one and ends here; the object reference stays
    // live, and the caller disposes of it once the object is filled.
    ls.disposeList(held);
    return again;
}

// Stores a 4 by 4 identity matrix as sixteen doubles: i % 5 is 0 at 0, 5, 10 and 15, which is the
// diagonal.
void AddMatrix(DescriptorRef into) {
    const ListRef matrix = NewList();
    for (int i = 0; i < 16; ++i) ls.appendDouble(matrix, i % 5 == 0 ? 1.0 : 0.0);
    ds.setList(into, "Mtrx"_fcc, matrix);
}

// One key for each kind of value: integer, double, text, flag, raw data, a list of doubles and a
// list holding an object. The answered tree is the caller's.
DescriptorRef EveryType() {
    const DescriptorRef top = NewDescriptor();
    ds.setInt32(top, "VrsM"_fcc, 1);
    ds.setDouble(top, "Gunt"_fcc, 1.0);
    ds.setText(top, "GRNm"_fcc, "name");
    ds.setFlag(top, "hmat"_fcc, 1);
    const uint8_t data[] = {1, 2, 3, 4, 5, 6, 7, 8};
    ds.setData(top, "lnmt"_fcc, sizeof data, data);
    AddMatrix(top);
    const DescriptorRef object = AddObjectList(top, "lite"_fcc, "litc"_fcc);
    ds.setText(object, "Nm  "_fcc, "light");
    ds.disposeDescriptor(object);
    return top;
}

// The shape of a scene descriptor: a mesh with two faces, a material with
// its seven maps, and an animation node with one track of one key.
DescriptorRef SceneShaped() {
    const DescriptorRef top = NewDescriptor();
    ds.setInt32(top, "VrsM"_fcc, 1);
    ds.setInt32(top, "VrsN"_fcc, 0);
    ds.setDouble(top, "Gfps"_fcc, 30.0);
    ds.setText(top, "GRNm"_fcc, "");
    // Lists without items, so that the seeds hold a count of zero as well as filled lists.
    ds.setList(top, "lite"_fcc, NewList());
    ds.setList(top, "caml"_fcc, NewList());

    const DescriptorRef mesh = AddObjectList(top, "mshl"_fcc, "msho"_fcc);
    ds.setText(mesh, "Nm  "_fcc, "mesh");
    // Twelve doubles are four points of three coordinates, 96 bytes in the machine's own byte
    // order.
    const double vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    ds.setData(mesh, "verl"_fcc, sizeof vertices, vertices);
    const int32_t faces[2][9] = {{3, 0, 87, 1, 0, 0, 0, 0, 0}, {3, 0, 87, 1, 0, 0, 0, 0, 0}};
    ds.setData(mesh, "facl"_fcc, sizeof faces, faces);
    // Three rows for each of the two faces. The first numbers, 0 1 2 and 1 3 2, stay within the
    // four points above.
    const int32_t corners[6][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {1, 0, 0, 0}, {3, 0, 0, 0}, {2, 0, 0, 0}};
    ds.setData(mesh, "faci"_fcc, sizeof corners, corners);
    AddMatrix(mesh);
    ds.setInt32(mesh, "flag"_fcc, 0);
    ds.setFlag(mesh, "hsmt"_fcc, 1);
    ds.disposeDescriptor(mesh);

    const DescriptorRef material = AddObjectList(top, "mtll"_fcc, "mtlo"_fcc);
    ds.setText(material, "Nm  "_fcc, "default");
    ds.setDouble(material, "dred"_fcc, 0.8);
    // Filled completely before setList, since the reference is given away there and must not be
    // used afterwards.
    const ListRef maps = NewList();
    for (int slot = 0; slot < 7; ++slot) {
        const DescriptorRef map = NewDescriptor();
        ds.setInt32(map, "Type"_fcc, slot);
        // Only the first map has a file name; the other six carry empty text.
        ds.setText(map, "Nm  "_fcc, slot == 0 ? "wood.png" : "");
        ds.setDouble(map, "srgh"_fcc, 1.0);
        ds.setInt32(map, "flag"_fcc, 16);
        ds.setFlag(map, "msty"_fcc, 0);
        ls.appendObject(maps, "mapo"_fcc, map);
    }
    ds.setList(material, "mapl"_fcc, maps);
    ds.disposeDescriptor(material);

    const DescriptorRef node = AddObjectList(top, "KeFL"_fcc, "KeCS"_fcc);
    ds.setText(node, "Nm  "_fcc, "node");
    ds.setInt32(node, "flgT"_fcc, 2);
    const DescriptorRef pivot = AddObjectList(node, "PvLs"_fcc, "PvtO"_fcc);
    ds.setDouble(pivot, "PvtX"_fcc, 0.5);
    ds.disposeDescriptor(pivot);
    AddMatrix(node);
    const DescriptorRef track = AddObjectList(node, "PosL"_fcc, "acPs"_fcc);
    ds.setText(track, "FlNn"_fcc, "position");
    ds.setInt32(track, "KeyS"_fcc, 1);
    const DescriptorRef key = AddObjectList(track, "KAFL"_fcc, "KAFC"_fcc);
    ds.setDouble(key, "KAfn"_fcc, 0.0);
    ds.setFlag(key, "KAuq"_fcc, 1);
    // Each object is released after its last key is set, the innermost first; one forgotten here
    // would make main fail.
    ds.disposeDescriptor(key);
    ds.disposeDescriptor(track);
    ds.disposeDescriptor(node);
    ds.setInt32(top, "plyc"_fcc, 2);
    return top;
}

// Takes over the tree: it is disposed of before the handle is checked, so a tree that could not be
// packed is not left live either.
bool Write(const std::filesystem::path& folder, const char* name, DescriptorRef tree) {
    HostHandle handle = nullptr;
    ds.toHandle(tree, &handle);
    ds.disposeDescriptor(tree);
    if (handle == nullptr) return false;
    const auto held = reinterpret_cast<HostHandle>(handle);
    std::ofstream file(folder / name, std::ios::binary);
    file.write(static_cast<const char*>(*held), standin::HandleSize(held));
    standin::DisposeHandle(held);
    // False when the file could not be opened or the write failed, since both leave the stream in
    // a failed state.
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: descriptor_handle_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // The error is not looked at: a folder that could not be made shows when the first Write
    // fails.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The first failure stops the chain before the next tree is built, so no tree is left without
    // a Write to dispose of it.
    const bool written = Write(folder, "empty", NewDescriptor()) && Write(folder, "every_type", EveryType()) &&
                         Write(folder, "scene", SceneShaped());
    // Files that were written still count as a failure when a reference stayed live or a service
    // call was at fault.
    if (!written || standin::LiveReferenceCount() != 0 || standin::DescriptorFaultCount() != 0) {
        std::fprintf(stderr, "descriptor_handle_seeds: the seeds could not be made in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
