#pragma once
// Base64 with the standard alphabet and "=" padding, as machine files travel to and from
// print queues: written in lines of 76 characters, each full line followed by CR LF;
// read skipping every character outside the alphabet and stopping at a NUL.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CorvanCore {

std::string EncodeBase64(const uint8_t* bytes, size_t size);
// Empty when the text holds a lone character in a final group (no whole byte); the
// bytes otherwise. `limit` bounds the decoded size: a longer result gives nothing.
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text, size_t limit = SIZE_MAX);

} // namespace CorvanCore
