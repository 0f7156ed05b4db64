/*
 * Passes a benchmark case between a parent process and its child. The parent's side turns the case
 * into arguments, spawns the program and gathers its stdout through a pipe; the child's side
 * parses those arguments back into a case. Both sides rely on the same order of six values after
 * the flag, so a change to one must be made in the other. RunChildCase blocks until the child has
 * closed its output and ended.
 */
#include "bench/render_bench_child.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

// The pointers reach into the strings' own buffers, so `texts` must outlive the list and stay
// unchanged while it is used. The closing null marks the end for posix_spawn.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (std::string& text : texts) list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

// The entry's name with its '=' ("LP_NUM_THREADS=").
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=') + 1); }

}  // namespace

// Checking where strtol stopped turns "12x" and an empty text into 0, as the sign check does with
// "-3".
long PositiveArgument(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value > 0 ? value : 0;
}

bool ReadChildCase(int argc, char** argv, const char* flag, const char* countName, int mostCount, ChildCase& out) {
    long value[6] = {};
    // With any other number of arguments the loop never runs, and the zeros left behind fail the
    // check below.
    for (int k = 0; argc == 6 && k < 6; ++k) value[k] = PositiveArgument(argv[k]);
    const auto [triangles, width, height, bands, count, look] = value;
    if (triangles == 0 || width == 0 || height == 0 || bands == 0 || width > 16384 || height > 16384 ||
        bands > height || count == 0 || count > mostCount || look == 0 || look > 2) {
        std::fprintf(stderr,
                     "usage: %s TRIANGLES WIDTH HEIGHT BANDS %s LOOK (positive; sides at most 16384, at most one "
                     "band per row, %s at most %d, look 1 plain or 2 mapped and translucent)\n",
                     flag, countName, countName, mostCount);
        return false;
    }
    out = {triangles, int(width), int(height), int(bands), int(count),
           look == 2 ? BenchLook::mappedTranslucent : BenchLook::plain};
    return true;
}

std::optional<std::string> RunChildCase(const std::string& program, const char* flag, const ChildCase& c,
                                        const std::vector<std::string>& more,
                                        const std::vector<std::string>& environment) {
    std::vector<std::string> arguments = {program,
                                          flag,
                                          std::to_string(c.triangles),
                                          std::to_string(c.width),
                                          std::to_string(c.height),
                                          std::to_string(c.bands),
                                          std::to_string(c.count),
                                          c.look == BenchLook::mappedTranslucent ? "2" : "1"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    std::vector<std::string> entries = environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        bool replaced = false;
        // Comparing up to and including the '=' matches whole names only: "LP_NUM_THREADS=4" is
        // compared over 15 characters.
        for (const std::string& own : environment)
            replaced = replaced || std::strncmp(*entry, own.c_str(), NameOf(own).size()) == 0;
        if (!replaced) entries.emplace_back(*entry);
    }
    // Taken only once both vectors are complete, since growing them could move the strings.
    std::vector<char*> argv = PointersTo(arguments), envp = PointersTo(entries);
    int output[2];
    if (pipe(output) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this end open, the read below would never see the end of the output.
    close(output[1]);
    std::string printed;
    char chunk[256];
    // Drained before waitpid, because a child that filled the pipe would otherwise block and never
    // exit.
    for (ssize_t got; spawned == 0 && (got = read(output[0], chunk, sizeof chunk)) > 0;) printed.append(chunk, got);
    close(output[0]);
    if (spawned != 0) {
        // posix_spawn returns its error number, so errno is not consulted.
        std::fprintf(stderr, "render: %s could not be run: %s\n", program.c_str(), std::strerror(spawned));
        return std::nullopt;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return printed;
}
