// The plug-in's two dialog descriptions as its resources carry them, written
// from resources/*.exvw by the module's own resource generator at build time,
// and the resource framing around a description's text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dialog_description_test {

// The image-size dialog: "Image Size:", width and height rows, OK and Cancel.
const std::string& SizeDialogText();
// The About box: centred lines of text and no controls that take input.
const std::string& AboutBoxText();

// 0xFD, 0xFF, the text, one zero byte.
std::vector<uint8_t> DescriptionResource(std::string_view text);

}  // namespace dialog_description_test
