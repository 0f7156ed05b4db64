/*
 * Parses objhost's arguments into an Options record and names the default PNG. ParseOptions makes
 * one pass over the arguments, storing each as it comes, and checks combinations of options only
 * afterwards, so their order on the command line does not matter. Errors pass through Fail, which
 * stops the parse with a single reason. ParseSize and ParseDimension read the WxH form strictly.
 */
#include "platform/host/objhost/objhost_options.h"

#include <cwchar>

namespace objhost {

// Kept by hand beside ParseOptions: an option added or changed there needs its line here, defaults
// included.
const char kUsage[] =
    "usage: objhost [options] FILE.obj\n"
    "Opens FILE.obj through the plug-in as the host does and writes the document as PNG.\n"
    "  -o OUT.png        output file (default: the model's name with .png, in the current folder)\n"
    "  --size WxH        the size the host asks for\n"
    "  --pixels          ask for rendered pixels (renderPixels)\n"
    "  --layer           supply a 3D-layer record\n"
    "  --no-layer        leave the plug-in's marker in place of a 3D-layer record (default)\n"
    "  --plugin DLL      the plug-in (default: objformat.dll beside objhost.exe)\n"
    "  --descriptor OUT  write the scene descriptor lent to the 3D-layer record as JSON\n"
    "                    (- for standard output); needs --layer\n"
    "  --descriptor-data ... with the data blocks decoded\n"
    "  --record FILE     write the parameters the open records (its size) as JSON\n"
    "  --replay FILE     give the open the parameters of a recorded action\n"
    "  --play-mode N     0: the size dialog only without parameters (default),\n"
    "                    1: the dialog even with parameters, 2: never a dialog\n"
    "  --about           show the plug-in's About box (selector 0) and open nothing\n"
    "  -v                each selector's status and time, the time of each stage (parse,\n"
    "                    descriptor, read back, scene preparation, drawing, after drawing) and the\n"
    "                    peak memory,\n"
    "                    on stderr\n"
    "  -h, --help        this text\n";

namespace {

// A whole decimal number from 1 to 32767 at the start of `text`; `rest` is
// what follows it.
bool ParseDimension(const wchar_t* text, const wchar_t** rest, int32_t* value) {
    // wcstol would skip leading spaces and accept a sign, so the first character must already be a
    // digit.
    if (*text < L'0' || *text > L'9') return false;
    wchar_t* end = nullptr;
    const long parsed = std::wcstol(text, &end, 10);
    // A number too big for long comes back as LONG_MAX and fails this range check too.
    if (parsed < 1 || parsed > 32767) return false;
    *value = static_cast<int32_t>(parsed);
    *rest = end;
    return true;
}

// WxH and nothing else.
bool ParseSize(const std::wstring& text, int32_t* columns, int32_t* rows) {
    const wchar_t* rest = nullptr;
    // The && order matters: rest + 1 is read only once rest is known to stand on the x. For
    // "800x600" the first call leaves rest at "x600" and the second at the terminator; "800x600px"
    // fails on the p.
    return ParseDimension(text.c_str(), &rest, columns) && *rest == L'x' && ParseDimension(rest + 1, &rest, rows) &&
           *rest == L'\0';
}

bool Fail(std::string* reason, std::string text) {
    *reason = std::move(text);
    return false;
}

}  // namespace

// Arguments before a bad one are already stored when this returns false, so the caller must not
// use the options then.
bool ParseOptions(const std::vector<std::wstring>& arguments, Options* options, std::string* reason) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        // Each branch below that reads `value` needs its option listed here; otherwise it gets an
        // empty string and the real value is parsed as the next argument.
        const bool takesValue = argument == L"-o" || argument == L"--size" || argument == L"--plugin" ||
                                argument == L"--descriptor" || argument == L"--record" || argument == L"--replay" ||
                                argument == L"--play-mode";
        if (takesValue && i + 1 == arguments.size()) return Fail(reason, Utf8(argument) + " needs a value");
        // Stepping i consumes the value whatever it looks like: in "-o -v", the output file is
        // named "-v" and verbose stays off.
        const std::wstring value = takesValue ? arguments[++i] : std::wstring();

        if (argument == L"-h" || argument == L"--help") {
            options->help = true;
        } else if (argument == L"-v") {
            options->verbose = true;
        } else if (argument == L"--pixels") {
            options->pixels = true;
        } else if (argument == L"--layer" || argument == L"--no-layer") {
            // The last of the two given wins.
            options->layer = argument == L"--layer";
        } else if (argument == L"-o") {
            options->output = value;
        } else if (argument == L"--plugin") {
            options->plugin = value;
        } else if (argument == L"--descriptor") {
            options->descriptorOutput = value;
        } else if (argument == L"--descriptor-data") {
            options->descriptorData = true;
        } else if (argument == L"--record") {
            options->recordTo = value;
        } else if (argument == L"--replay") {
            options->replayFrom = value;
        } else if (argument == L"--about") {
            options->about = true;
        } else if (argument == L"--play-mode") {
            if (value != L"0" && value != L"1" && value != L"2") {
                return Fail(reason, "bad play mode '" + Utf8(value) + "': give 0, 1 or 2");
            }
            // The comparison above leaves exactly one digit, so the subtraction gives 0, 1 or 2.
            options->playMode = static_cast<int16_t>(value[0] - L'0');
        } else if (argument == L"--size") {
            if (!ParseSize(value, &options->columns, &options->rows)) {
                return Fail(reason, "bad size '" + Utf8(value) + "': give WxH, each from 1 to 32767");
            }
        } else if (argument.size() > 1 && argument[0] == L'-') {
            // A lone "-" is too short for this branch and is taken as the input file.
            return Fail(reason, "unknown option '" + Utf8(argument) + "'");
        } else if (options->input.empty()) {
            options->input = argument;
        } else {
            return Fail(reason, "more than one file given ('" + Utf8(argument) + "')");
        }
    }
    // Returns ahead of the checks below, so --about is accepted together with options that would
    // otherwise be refused for lacking --layer.
    if (options->about) {
        if (!options->input.empty()) return Fail(reason, "--about opens no file ('" + Utf8(options->input) + "')");
        return true;
    }
    // Help excuses only the missing file; the checks on --layer and --descriptor still apply to
    // it.
    if (options->input.empty() && !options->help) return Fail(reason, "no OBJ file given (objhost -h for help)");
    if ((!options->descriptorOutput.empty() || options->descriptorData) && !options->layer) {
        return Fail(reason, "--descriptor and --descriptor-data need --layer: only a 3D-layer record receives the descriptor");
    }
    if (options->descriptorData && options->descriptorOutput.empty()) {
        return Fail(reason, "--descriptor-data needs --descriptor OUT");
    }
    return true;
}

std::wstring DefaultOutput(const std::wstring& input) {
    // The folder is cut off before the dot is sought, so a dot in a folder name does no harm:
    // "v1.2/cube" gives "cube.png". The colon covers drive-relative names such as "C:cube.obj".
    const std::size_t slash = input.find_last_of(L"\\/:");
    std::wstring name = slash == std::wstring::npos ? input : input.substr(slash + 1);
    const std::size_t dot = name.find_last_of(L'.');
    // Only the last extension goes, so "a.b.obj" becomes "a.b.png". A dot in first place is part
    // of the name: ".obj" becomes ".obj.png".
    if (dot != std::wstring::npos && dot > 0) name.resize(dot);
    return name + L".png";
}

}  // namespace objhost
