#include "platform/host/objhost/received_descriptor.h"

#include <windows.h>

#include <cstdio>

#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/descriptors/descriptor_report.h"
#include "platform/host/document_file.h"
#include "protocol/name_text.h"

namespace objhost {

namespace {

// Map names are read as the plug-in and the runtime read them.
std::wstring WideName(const std::string& name) {
    std::wstring wide;
    WidenName(name.data(), name.size(), [&](char16_t unit) { wide += static_cast<wchar_t>(unit); });
    return wide;
}

// A map name that is not absolute is taken from the document's folder, as
// the MTL library that named it sits beside the model. Only a regular file
// counts: a device name (CON, NUL, COM1) has attributes in every folder and
// a pipe answers to its name, yet neither holds a picture.
bool MapExists(const std::string& name, const std::wstring& documentPath) {
    std::wstring path = WideName(name);
    if (path.empty()) return false;
    const bool absolute = path[0] == L'\\' || path[0] == L'/' || (path.size() > 1 && path[1] == L':');
    if (!absolute) path = documentPath.substr(0, documentPath.find_last_of(L"\\/") + 1) + path;
    std::string reason;
    const HANDLE file = standin::OpenDocumentFile(path, &reason);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool WriteText(const std::wstring& output, const std::string& text, std::string* reason) {
    if (output == L"-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        return std::fflush(stdout) == 0;
    }
    FILE* file = _wfopen(output.c_str(), L"wb");
    if (file == nullptr) {
        *reason = Utf8(output) + ": cannot be created";
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fputc('\n', file) != EOF;
    if (std::fclose(file) != 0 || !written) {
        *reason = Utf8(output) + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace

bool ShowReceivedDescriptor(standin::HostSession& session, const Options& options, std::string* summary,
                            std::string* reason) {
    HostHandle handle = options.layer ? session.layer().sceneDescriptor : nullptr;
    if (handle == nullptr) {
        *summary = options.layer ? "no scene descriptor was lent to the 3D-layer record"
                                 : "no 3D-layer record was supplied (--layer), so no scene descriptor was received";
        return true;
    }
    const DescriptorService& ds = standin::DescriptorServiceTable();
    DescriptorRef descriptor = 0;
    ds.fromHandle(reinterpret_cast<HostHandle>(handle), &descriptor);
    if (descriptor == 0) {
        *summary = "the lent scene descriptor handle holds no well-formed tree";
        return true;
    }
    bool written = true;
    if (!options.descriptorOutput.empty()) {
        written = WriteText(options.descriptorOutput, standin::DescriptorJson(descriptor, options.descriptorData), reason);
    }
    const std::wstring& document = session.documentPath();
    *summary = "received " + standin::SummaryLine(standin::SummariseDescriptor(descriptor), [&](const std::string& name) {
        return MapExists(name, document);
    });
    ds.disposeDescriptor(descriptor);
    return written;
}

}  // namespace objhost
