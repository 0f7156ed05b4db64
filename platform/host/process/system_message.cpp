#include "platform/host/process/system_message.h"

namespace standin {

std::string SystemMessage(DWORD error) {
    const std::string number = "error " + std::to_string(error);
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words(text != nullptr ? text : L"", length);
    if (text != nullptr) LocalFree(text);
    // The texts end in a full stop and a line break, which a one-line
    // message with the number after it does without.
    const std::size_t end = words.find_last_not_of(L" \t\r\n.");
    words.resize(end == std::wstring::npos ? 0 : end + 1);
    if (words.empty()) return number;

    return Utf8(words) + " (" + number + ")";
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), bytes, nullptr, nullptr);
    return result;
}

}  // namespace standin
