// The plug-in's two dialog descriptions as its resources carry them, one
// statement or element per line here and separated by tabs in the text,
// and the resource framing around a description's text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dialog_description_test {

// The lines of a description joined by tabs.
std::string TabSeparated(std::initializer_list<std::string_view> lines);

// The image-size dialog: "Image Size:", width and height rows, OK and Cancel.
const std::string& SizeDialogText();
// The About box: centred lines of text and no controls that take input.
const std::string& AboutBoxText();

// 0xFD, 0xFF, the text, one zero byte.
std::vector<uint8_t> DescriptionResource(std::string_view text);

}  // namespace dialog_description_test
