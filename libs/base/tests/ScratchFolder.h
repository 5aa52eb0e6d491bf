/*
 * Gives a test a temporary folder together with whole-file reading and writing of raw bytes. Both
 * helpers are static and take a full path, so they also work on files outside the folder.
 */
#pragma once
// A private folder for one test, removed with everything in it at the end.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/tests/TempFolder.h"

class ScratchFolder : public testsupport::TempFolder {
public:
    ScratchFolder() : TempFolder("hvnbase-scratch-") {}

    static std::vector<unsigned char> ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void WriteAll(const std::string& path, const std::vector<unsigned char>& bytes)
    {
        // Binary mode keeps 0x0A bytes from being written as two bytes on Windows.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};
