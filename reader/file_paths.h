// The paths of the files that an OBJ file names.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "files/path_buffers.h"
#include "protocol/scene_records.h"
#include "reader/reader_files.h"

// The path of a material library that an OBJ file names: the OBJ path's
// folder (up to its last backslash or forward slash) followed by the name,
// read as every name is (protocol/name_text.h). False when the result does
// not fit `out`.
bool BuildLibraryPath(const char16_t* objPath, const char* name, std::size_t nameLength,
                      char16_t (&out)[kPathCapacity]);

// The folder of a library name as the OBJ file gives it: up to and with
// its last backslash or forward slash, empty for a library beside the model.
std::string_view LibraryFolder(std::string_view libraryName);

// The library that an OBJ file names, opened through `files` at the path
// that BuildLibraryPath makes; but where the name has a folder and nothing
// opens there, its last part beside the model, as a library named from the
// author's machine, or in a folder that the export left out, is found.
// `folder` becomes the folder of the library as its map names are read
// (LibraryFolder of the name that opened). Null when neither opens, or no
// path fits.
std::FILE* OpenLibrary(const char16_t* objPath, std::string_view name, const ReaderFiles& files,
                       std::string_view& folder);

// The name to store for a map that a library in `libraryFolder` names, so
// that the runtime, which opens a relative name beside the model and an
// absolute one as it is, finds the file. A relative name is looked for
// beside the library first, then beside the model; an absolute one as it
// is. Where neither finds it, a name with folders is looked for by its last
// part beside the library and beside the model, as names written on the
// author's machine, or with folders that the export left behind, are.
// Where nothing is found, and where the name as written is found first, it
// is answered as it is; otherwise the name found, written into `found`.
// Only the files that decide the answer are opened.
std::string_view ResolveMapName(const char16_t* objPath, std::string_view libraryFolder, std::string_view name,
                                char (&found)[kMapFileNameSize]);
