// Files that a test writes for the programs it runs, in a folder of the
// test process's own that goes when the process ends.
#pragma once

#include <string>

namespace platform_test {

// A file of that name and content in a scratch folder of this process;
// answers its full path.
std::wstring ScratchFile(const std::wstring& name, const std::string& content);
// The full path a scratch file of that name would have.
std::wstring ScratchPath(const std::wstring& name);

}  // namespace platform_test
