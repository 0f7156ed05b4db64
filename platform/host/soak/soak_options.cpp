/*
 * Reads the arguments from left to right into Options, whose initial values serve as the defaults
 * for what is not given. An option that takes a value consumes the argument after it, and the one
 * bare argument is the folder. The first error ends parsing with a reason, leaving the options
 * partly filled, so they should be used only after a true return.
 */
#include "platform/host/soak/soak_options.h"

#include <cwchar>

namespace soak {

// The defaults quoted here repeat the initial values in Options, so the two must change together.
const char kUsage[] =
    "usage: objsoak [options] FOLDER\n"
    "Opens every *.obj file under FOLDER through the plug-in, in one process, in four ways each round\n"
    "(as a 3D layer or not, with rendered pixels or not), and fails when the process's private memory\n"
    "or handle count after the last round has grown from the first, or the host saw a fault.\n"
    "  --rounds N     rounds (default 20)\n"
    "  --every N      open only every N-th model (default 1: all)\n"
    "  --percent P    growth allowed from the first round to the last (default 5)\n"
    "  --plugin DLL   the plug-in (default: objformat.dll beside objsoak.exe)\n"
    "  --unload       free the plug-in after each open, holding nothing else (and fail when it leaves\n"
    "                 thread-local slots, or it, PLUGIN.dll or rt3d.dll stays loaded)\n"
    "  -h, --help     this text\n";

namespace {

// Accepts a decimal number from low to 1000000 and writes value only on success. The end pointer
// must reach the terminator, so "12x" is refused, and a number too large for long saturates and
// fails the range test.
bool Whole(const std::wstring& text, long low, int32_t* value) {
    wchar_t* end = nullptr;
    const long parsed = std::wcstol(text.c_str(), &end, 10);
    if (text.empty() || *end != L'\0' || parsed < low || parsed > 1000000) return false;
    *value = static_cast<int32_t>(parsed);
    return true;
}

}  // namespace

bool ParseOptions(const std::vector<std::wstring>& arguments, Options* options, std::string* reason) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        const bool takesValue = argument == L"--rounds" || argument == L"--every" || argument == L"--percent" ||
                                argument == L"--plugin";
        if (takesValue && i + 1 == arguments.size()) {
            *reason = "an option needs a value";
            return false;
        }
        // Advancing the index keeps the value from being parsed as an argument itself. It is taken
        // whatever it looks like: "--plugin --unload" names a plug-in called --unload.
        const std::wstring value = takesValue ? arguments[++i] : std::wstring();
        if (argument == L"-h" || argument == L"--help") {
            options->help = true;
        } else if (argument == L"--rounds" || argument == L"--every") {
            // Two rounds are the least that can show growth, since the last is compared with the
            // first.
            if (!Whole(value, argument == L"--rounds" ? 2 : 1, argument == L"--rounds" ? &options->rounds : &options->every)) {
                *reason = "--rounds wants a whole number from 2, --every one from 1";
                return false;
            }
        } else if (argument == L"--percent") {
            wchar_t* end = nullptr;
            // Stored before it is checked, so a rejected number stays in the options.
            options->percent = std::wcstod(value.c_str(), &end);
            if (value.empty() || *end != L'\0' || options->percent < 0) {
                *reason = "--percent wants a number of 0 or more";
                return false;
            }
        } else if (argument == L"--plugin") {
            options->plugin = value;
        } else if (argument == L"--unload") {
            options->unload = true;
        } else if (argument.size() > 1 && argument[0] == L'-') {
            *reason = "unknown option";
            return false;
        } else if (options->folder.empty()) {
            // A lone "-" also lands here, being too short to count as an option.
            options->folder = argument;
        } else {
            *reason = "more than one folder given";
            return false;
        }
    }
    // Help excuses a missing folder, but not an error met earlier in the loop.
    if (options->folder.empty() && !options->help) {
        *reason = "no folder given (objsoak -h for help)";
        return false;
    }
    return true;
}

}  // namespace soak
