// The two manifests, parsed as XML: Windows refuses a malformed manifest
// that Wine loads without complaint, so the module's own are checked here.
#include <gtest/gtest.h>

#include <msxml2.h>
#include <objbase.h>

#include <optional>
#include <string>

#include "tests/resources/module_resources.h"

namespace {

// The XML library's published identifiers for its document class and
// interface; the import libraries do not carry them.
constexpr CLSID kDomDocument30 = {0xf5078f32, 0xc551, 0x11d3, {0x89, 0xb9, 0x00, 0x00, 0xf8, 0x1f, 0xe2, 0x21}};
constexpr IID kXmlDomDocument2 = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// One parsed document; the XPath queries name the two manifest namespaces
// as "a" (assembly) and "s" (security).
class ManifestDocument {
public:
    // Two failures are kept apart: Available is false when the parser could not be created, Parsed
    // is false when it refused the text. The queries use document_ unchecked, so callers must
    // assert Available first.
    explicit ManifestDocument(const std::string& text) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(CoCreateInstance(kDomDocument30, nullptr, CLSCTX_INPROC_SERVER, kXmlDomDocument2,
                                    reinterpret_cast<void**>(&document_))))
            return;
        // With asynchronous loading off, the result in loaded is final when loadXML returns.
        // Validation and external files are off too, which leaves well-formedness as the question.
        document_->put_async(VARIANT_FALSE);
        document_->put_validateOnParse(VARIANT_FALSE);
        document_->put_resolveExternals(VARIANT_FALSE);
        SetProperty(L"SelectionLanguage", L"XPath");
        // XPath has no default namespace: an unprefixed name would not match an element of the
        // manifest, although the manifest itself writes no prefix.
        SetProperty(L"SelectionNamespaces",
                    L"xmlns:a='urn:schemas-microsoft-com:asm.v1' xmlns:s='urn:schemas-microsoft-com:asm.v3'");
        // Each byte becomes one wide character, which is exact for ASCII text.
        const std::wstring wide(text.begin(), text.end());
        BSTR source = SysAllocString(wide.c_str());
        VARIANT_BOOL loaded = VARIANT_FALSE;
        // The returned status is not needed: loaded starts as false and stays so when the call
        // fails.
        document_->loadXML(source, &loaded);
        SysFreeString(source);
        parsed_ = loaded == VARIANT_TRUE;
    }
    ~ManifestDocument() {
        // The interface must be released before COM is shut down for the thread.
        if (document_ != nullptr) document_->Release();
        CoUninitialize();
    }
    // A copy would release the same interface a second time and leave COM once too often.
    ManifestDocument(const ManifestDocument&) = delete;
    ManifestDocument& operator=(const ManifestDocument&) = delete;

    bool Available() const { return document_ != nullptr; }
    bool Parsed() const { return parsed_; }

    // The text of the first node that the query selects, or nothing.
    std::optional<std::wstring> Text(const wchar_t* query) const {
        IXMLDOMNode* node = nullptr;
        BSTR path = SysAllocString(query);
        const HRESULT found = document_->selectSingleNode(path, &node);
        SysFreeString(path);
        // A query that matches nothing answers S_FALSE, which still counts as success, so the
        // comparison is with S_OK. A node that exists but is empty gives an empty string instead
        // of nothing.
        if (found != S_OK || node == nullptr) return std::nullopt;
        BSTR text = nullptr;
        node->get_text(&text);
        // A null BSTR stands for an empty string, but a wstring cannot be built from a null
        // pointer.
        std::wstring out = text == nullptr ? L"" : text;
        SysFreeString(text);
        node->Release();
        return out;
    }

    // Answers -1 when the query fails, so that a broken query cannot pass for the count of 0 that
    // the load-time manifest must have.
    long Count(const wchar_t* query) const {
        IXMLDOMNodeList* nodes = nullptr;
        BSTR path = SysAllocString(query);
        long count = -1;
        if (document_->selectNodes(path, &nodes) == S_OK && nodes != nullptr) {
            nodes->get_length(&count);
            nodes->Release();
        }
        SysFreeString(path);
        return count;
    }

private:
    void SetProperty(const wchar_t* name, const wchar_t* value) {
        BSTR key = SysAllocString(name);
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(value);
        document_->setProperty(key, v);
        // Frees the value's string as well, because the variant is marked VT_BSTR; the key is a
        // separate string and is freed on its own.
        VariantClear(&v);
        SysFreeString(key);
    }

    IXMLDOMDocument2* document_ = nullptr;
    bool parsed_ = false;
};

// Type 24 is the manifest resource type. A missing resource gives an empty string, which the
// parser refuses, so the tests then fail at Parsed.
std::string ManifestText(WORD id) {
    const auto bytes = ResourceBytes(MAKEINTRESOURCEW(24), id);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The checker itself must refuse what Windows refuses.
TEST(ManifestParser, RefusesMalformedXml) {
    // In order: an element left open, a start tag cut short, an attribute given twice, and no text
    // at all.
    const char* broken[] = {
        "<assembly xmlns='urn:schemas-microsoft-com:asm.v1'><dependency></assembly>",
        "<assembly xmlns='urn:schemas-microsoft-com:asm.v1' manifestVersion='1.0'",
        "<assembly xmlns='urn:schemas-microsoft-com:asm.v1' a='1' a='2'/>",
        "",
    };
    for (const char* text : broken) {
        const ManifestDocument document(text);
        ASSERT_TRUE(document.Available());
        EXPECT_FALSE(document.Parsed()) << text;
    }
}

TEST(Manifest, ApplicationStyleOneKeepsIdentityCommonControlsAndExecutionLevel) {
    const ManifestDocument document(ManifestText(1));
    ASSERT_TRUE(document.Available());
    ASSERT_TRUE(document.Parsed()) << ManifestText(1);

    struct Expected {
        const wchar_t* query;
        const wchar_t* value;
    };
    // The module's own identity and that of its dependency have the same element name, so full
    // paths keep them apart. The trustInfo branch takes the prefix s because it belongs to the
    // asm.v3 namespace.
    const Expected expected[] = {
        {L"/a:assembly/@manifestVersion", L"1.0"},
        {L"/a:assembly/a:assemblyIdentity/@version", L"1.0.0.0"},
        {L"/a:assembly/a:assemblyIdentity/@processorArchitecture", L"X86"},
        {L"/a:assembly/a:assemblyIdentity/@type", L"win32"},
        {L"/a:assembly/a:dependency/a:dependentAssembly/a:assemblyIdentity/@name",
         L"Microsoft.Windows.Common-Controls"},
        {L"/a:assembly/a:dependency/a:dependentAssembly/a:assemblyIdentity/@version", L"6.0.0.0"},
        {L"/a:assembly/a:dependency/a:dependentAssembly/a:assemblyIdentity/@processorArchitecture", L"X86"},
        {L"/a:assembly/a:dependency/a:dependentAssembly/a:assemblyIdentity/@publicKeyToken", L"6595b64144ccf1df"},
        {L"/a:assembly/a:dependency/a:dependentAssembly/a:assemblyIdentity/@language", L"*"},
        {L"/a:assembly/a:dependency/a:dependentAssembly/a:assemblyIdentity/@type", L"win32"},
        {L"/a:assembly/s:trustInfo/s:security/s:requestedPrivileges/s:requestedExecutionLevel/@level", L"asInvoker"},
        {L"/a:assembly/s:trustInfo/s:security/s:requestedPrivileges/s:requestedExecutionLevel/@uiAccess", L"false"},
    };
    for (const Expected& e : expected) {
        const auto value = document.Text(e.query);
        ASSERT_TRUE(value.has_value()) << std::string(e.query, e.query + wcslen(e.query));
        EXPECT_EQ(*value, e.value) << std::string(e.query, e.query + wcslen(e.query));
    }
    // The name may be anything but empty; a missing attribute fails here as an empty one does.
    EXPECT_FALSE(document.Text(L"/a:assembly/a:assemblyIdentity/@name").value_or(L"").empty());
    // The runtime is linked in: Common-Controls is the one dependency.
    EXPECT_EQ(document.Count(L"//a:dependentAssembly"), 1);
}

TEST(Manifest, LoadTimeOneIsValidAndDependsOnNothing) {
    const ManifestDocument document(ManifestText(2));
    ASSERT_TRUE(document.Available());
    ASSERT_TRUE(document.Parsed()) << ManifestText(2);
    EXPECT_EQ(document.Text(L"/a:assembly/@manifestVersion").value_or(L""), L"1.0");
    EXPECT_EQ(document.Count(L"//a:dependentAssembly"), 0);
}

}  // namespace
