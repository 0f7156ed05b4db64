// An OBJ or MTL file's lines as the tests' own plain scans read them,
// sharing nothing with the reader, so that what a test expects of a file
// cannot follow a fault of the reader.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// After a UTF-16 byte-order mark of either order, one byte a unit (the
// statements that the scans look at are ASCII; any other unit reads as
// '?'); after a UTF-8 mark, the text without it. Lines end at CR or LF, and
// a zero byte ends a line's text.
std::vector<std::string> PlainLines(const std::filesystem::path& path);
