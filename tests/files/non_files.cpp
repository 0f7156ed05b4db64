#include "tests/files/non_files.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

std::vector<std::string> NonFiles(const std::filesystem::path& folder) {
    std::filesystem::create_directory(folder / "mats");
#ifdef _WIN32
    return {"CON",       "NUL",         "COM1",          "AUX.png",        "aux.mtl",     "con.mtl",
            "lpt1.mtl",  "CONOUT$",     "Com9 .mtl",     "\\\\.\\NUL",     "\\\\.\\PIPE\\x", "\\\\?\\PIPE\\x",
            "Z:\\dev\\null", "mats"};
#else
    const std::filesystem::path fifo = folder / "fifo.mtl";
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    return {"/dev/null", "/dev/zero", "fifo.mtl", "mats"};
#endif
}

std::u16string NonFilePath(const std::filesystem::path& folder, const std::string& name) {
    const bool absolute = name.rfind("\\\\", 0) == 0 || name.rfind("/", 0) == 0 || name.rfind("Z:", 0) == 0;
    const std::filesystem::path path = absolute ? std::filesystem::path(name) : folder / name;
    return path.u16string();
}
