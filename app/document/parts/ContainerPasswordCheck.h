#pragma once
// The test of a typed password on an enciphered part container before it is imported:
// only the first eight bytes are read, and the file itself is never changed.
#include <exception>
#include <string>

// The file could not be opened (nothing is shown).
class FileNotOpenedException : public std::exception {
public:
    const char* what() const noexcept override { return "the file could not be opened"; }
};
// The file has no content (after message 34969).
class FileIsBadException : public std::exception {
public:
    const char* what() const noexcept override { return "the file has no content"; }
};

// True when the container reader would open the file with the password: a plain container,
// or an enciphered one whose bytes 4 to 7, deciphered with the key of the password's
// Windows-1252 bytes, complete "HVNCOM" or "HVNZIP"; otherwise message 40019 and false (also
// for an enciphered file shorter than the eight bytes the test reads, or another kind of file).
bool CheckContainerPassword(const std::wstring& password, const std::wstring& path);
