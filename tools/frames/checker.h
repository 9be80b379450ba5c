// Checks bitmap files against every rule the player's frames follow, and decodes them.
#pragma once

#include "rle8.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace framefile {

// Header, palette and RLE8 stream rules. Each problem names a byte offset, and stream
// problems also the data line (1 = bottom line of the picture). Empty means valid.
std::vector<std::string> checkBmpFile(const std::vector<std::uint8_t> &bytes);

// checkBmpFile plus what a frame's pixels must respect: background-only top row and
// no use of the second black.
std::vector<std::string> checkFrameFile(const std::vector<std::uint8_t> &bytes);

// Decodes a file that passes checkBmpFile; nullopt (and the first problem) otherwise.
std::optional<IndexedImage> decodeBmp(const std::vector<std::uint8_t> &bytes,
                                      std::string *problem = nullptr);

} // namespace framefile
