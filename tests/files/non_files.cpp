/*
 * Supplies platform-specific names that must not open as files; NonFileNames touches no disk, so a
 * test using it alone has to call MakeNonFiles before trying "mats" or "fifo.mtl".
 */
#include "tests/files/non_files.h"

#include <cctype>

#ifndef _WIN32
#include <sys/stat.h>
#endif

std::vector<std::string> NonFileNames() {
#ifdef _WIN32
    return {"CON",     "NUL",       "COM1",          "AUX.png",        "aux.mtl",         "con.mtl",
            "lpt1.mtl", "CONOUT$",   "Com9 .mtl",     "\\\\.\\NUL",      "\\\\.\\PIPE\\x",  "\\\\?\\PIPE\\x",
            "Z:\\dev\\null", "mats",    "\\??\\PIPE\\x"};
#else
    return {"/dev/null", "/dev/zero", "fifo.mtl", "mats"};
#endif
}

void MakeNonFiles(const std::filesystem::path& folder) {
    std::filesystem::create_directory(folder / "mats");
#ifndef _WIN32
    // A second call on the same folder fails here, since the FIFO already exists.
    EXPECT_EQ(mkfifo((folder / "fifo.mtl").c_str(), 0600), 0);
#endif
}

std::vector<std::string> NonFiles(const std::filesystem::path& folder) {
    MakeNonFiles(folder);
    return NonFileNames();
}

std::string NonFileCaseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    // The three PIPE names all become "____PIPE_x", so the index keeps them distinct.
    for (const char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "_" + std::to_string(info.index);
}

std::u16string NonFilePath(const std::filesystem::path& folder, const std::string& name) {
    const bool absolute = name.rfind("\\", 0) == 0 || name.rfind("/", 0) == 0 || name.rfind("Z:", 0) == 0;
    const std::filesystem::path path = absolute ? std::filesystem::path(name) : folder / name;
    return path.u16string();
}
