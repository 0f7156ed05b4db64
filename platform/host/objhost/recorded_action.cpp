/*
 * Converts scripting parameters between ScriptEntry lists and a JSON file. Writing turns each
 * 32-bit key into four characters, and reading packs them back in the same byte order, so a key
 * survives the round trip. Reading checks the outer shape first and then each parameter, stopping
 * at the first bad one.
 */
#include "platform/host/objhost/recorded_action.h"

#include <cstdio>
#include <cstdint>
#include <limits>
#include <memory>

#include <nlohmann/json.hpp>

namespace objhost {

namespace {

using Json = nlohmann::ordered_json;

// The most significant byte comes first: 0x57647468 gives "Wdth".
std::string CodeText(uint32_t code) {
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

bool Fail(std::string* reason, std::string text) {
    *reason = std::move(text);
    return false;
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

}  // namespace

bool WriteRecordedAction(const std::wstring& path, const std::vector<standin::ScriptEntry>& entries,
                         std::string* reason) {
    Json parameters = Json::array();
    for (const standin::ScriptEntry& entry : entries)
        parameters.push_back({{"key", CodeText(entry.key)}, {"value", entry.value}});
    const std::string text = Json{{"parameters", parameters}}.dump(2) + "\n";
    File file(_wfopen(path.c_str(), L"wb"), std::fclose);
    if (!file || std::fwrite(text.data(), 1, text.size(), file.get()) != text.size())
        return Fail(reason, "cannot write the recorded action");
    return true;
}

bool ReadRecordedAction(const std::wstring& path, std::vector<standin::ScriptEntry>* entries, std::string* reason) {
    File file(_wfopen(path.c_str(), L"rb"), std::fclose);
    if (!file) return Fail(reason, "cannot read the recorded action");
    std::string text;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) text.append(chunk, got);

    // With exceptions off, malformed text or an empty file yields a discarded value, which the
    // next test turns into a reason.
    const Json action = Json::parse(text, nullptr, false);
    if (action.is_discarded() || !action.is_object() || !action.contains("parameters") ||
        !action["parameters"].is_array())
        return Fail(reason, "not a recorded action: no \"parameters\" list");
    // The caller's list stays untouched until the outer shape is accepted; after a later failure
    // it holds the parameters before the bad one.
    entries->clear();
    for (const Json& parameter : action["parameters"]) {
        // The size counts bytes, not letters, because a code has room for exactly four.
        if (!parameter.is_object() || !parameter.contains("key") || !parameter["key"].is_string() ||
            parameter["key"].get<std::string>().size() != 4)
            return Fail(reason, "a recorded parameter without a four-character key");
        // A missing value becomes null and so fails the integer test below, as 3.0 does. The
        // reference keeps the temporary alive for the rest of this pass.
        const Json& value = parameter.contains("value") ? parameter["value"] : Json();
        if (!value.is_number_integer() || value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
            value.get<int64_t>() > std::numeric_limits<int32_t>::max())
            return Fail(reason, "recorded parameter '" + parameter["key"].get<std::string>() +
                                    "' has no 32-bit integer value");
        const std::string key = parameter["key"].get<std::string>();
        uint32_t code = 0;
        // The cast to uint8_t stops a byte above 0x7F from being sign-extended over the bytes
        // already packed.
        for (char c : key) code = code << 8 | uint8_t(c);
        entries->push_back({code, static_cast<int32_t>(value.get<int64_t>())});
    }
    return true;
}

}  // namespace objhost
