#pragma once
// The bytes of part containers: the signature "HVNC" or "HVNZ"; plain containers go on
// with "OM" or "IP" and the root chunk's version bytes, enciphered ones keep only the
// first four bytes in the clear; "HVNZIP" containers hold a compressed block from byte 8
// (method 0 stored, 1 a 32-bit length and a zlib stream).
#include <cstdint>
#include <string>
#include <vector>

class MFile;

namespace vis {

// "HVNC" or "HVNZ" in front.
bool HasContainerSignature(const std::vector<uint8_t>& image);
// "HVNCOM" or "HVNZIP" in front: not enciphered.
bool IsPlainContainer(const std::vector<uint8_t>& image);

// The password test on a container's first bytes (`head`, `size` of them; eight are enough):
// a plain container passes whatever the password; an enciphered one has bytes 4-7
// deciphered in place with the password's key and passes when they complete "HVNCOM" or
// "HVNZIP" (never when fewer than eight bytes are given).
bool OpenContainerHead(uint8_t* head, size_t size, const std::string& password8);

enum class ContainerUnpack { Ok, NotAContainer, WrongPassword, NeedsPassword, Corrupt };

// `image` is the whole file; on Ok it holds the plain chunked stream from byte 0. An
// enciphered image with an empty password gives NeedsPassword unless `tryEmpty`. A block
// of an unknown method, cut short or inflating beyond its stated length is Corrupt.
ContainerUnpack UnpackPartContainer(std::vector<uint8_t>& image, const std::string& password8, bool tryEmpty);

// The container from the plain stream (12-byte root header onwards): compressed from
// byte 8 (stored below 20 bytes or when zlib saves less than a tenth), then enciphered
// from byte 4 when a password is given.
std::vector<uint8_t> PackPartContainer(const std::vector<uint8_t>& plain, const std::string& password8);

// With the plain stream open: positions it at the first object, after an "MFILEP" chunk
// when one follows the root header, else at byte 12. False when the root header is not a
// container's.
bool SeekToContainerObjects(MFile& stream);

} // namespace vis
