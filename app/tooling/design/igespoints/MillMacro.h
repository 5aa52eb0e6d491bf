#pragma once
// The milling macro for the outside CAM program: it loads the selected parts as an STL
// surface and each group of drilling points as an IGES file, has them detected and
// tessellated, and returns the point entities and the surface. Lines end in a line feed
// only; inside the braces every line is indented by two blanks per level.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "common/files/MFile.h"

namespace IgesPoints {

class IgesPointsData;

class CorvanMillMacroGenerator {
public:
    // The macro file cannot be opened, or a path cannot be put into the macro's code page.
    class Error : public std::exception {
    public:
        const char* what() const noexcept override { return "The milling macro cannot be written."; }
    };

    // Opens the file and writes the header; throws Error when the file cannot be opened.
    explicit CorvanMillMacroGenerator(const std::wstring& path);
    // Writes the footer unless Finish did; a failure there goes unreported.
    ~CorvanMillMacroGenerator();
    CorvanMillMacroGenerator(const CorvanMillMacroGenerator&) = delete;
    CorvanMillMacroGenerator& operator=(const CorvanMillMacroGenerator&) = delete;

    // Throw Error when the path has a character the code page cannot hold.
    void WriteSurfaceSection(const std::wstring& stlPath);
    void WritePointsSection(const std::wstring& igesPath);
    // The footer, and the file closed; false when any write failed.
    bool Finish();

    // One level of escaping: a backslash before every quote and backslash.
    static std::string Escape(const std::string& text);
    // A file name for the macro: in the CAM program's Windows form, in the system code page,
    // escaped twice and wrapped in backslash-quotes; false when a character has no mapping.
    static bool QuotePath(const std::wstring& path, std::string& quoted);

private:
    void WriteLines(const std::vector<std::string>& lines);

    MFile m_file;
    std::string m_indent = "  ";
    uint16_t m_level = 0;
    std::vector<std::string> m_returned;
    int32_t m_pointsCount = 0;
    std::string m_lastEntity;
    bool m_failed = false;
    bool m_finished = false;
};

// The IGES files per diameter and depth beside the macro, then the macro over them and the
// STL file (empty: no part was selected). False when the macro or any IGES file could not
// be written; the files that were written stay.
bool WriteMillMacro(const IgesPointsData& data, const std::wstring& macroPath, const std::wstring& stlPath);

} // namespace IgesPoints
