// Files that an installation keeps beside the host's executable.
#pragma once

#include <string>

namespace standin {

// Full path of `name` in the folder of the running executable (the process's
// own module), or `name` alone when that path cannot be obtained.
std::wstring BesideExecutable(const std::wstring& name);

}  // namespace standin
