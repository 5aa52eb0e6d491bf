#pragma once
// File names held as drive, directory, title and extension, joined on demand.
//
// Paths are Windows paths with '\' separators. '/' is accepted wherever a path or
// a drive/directory part is given and is stored as '\', so joining and comparison
// see one separator. The file-system operations convert the joined path with
// hvn::win::ToFsPath ('\' -> '/'); a drive letter stays text ("C:\x" becomes the
// relative path "C:/x").
#include <cstdint>
#include <optional>
#include <string>

#include "common/CommonExport.h"
#include "platform/win/Types.h"

class HVN_COMMON_API MFileName
{
public:
    // Safe-name modes of IsSafe / MAKE_SAFE; they apply to the title only.
    enum FILE_GENERATION_FLAGS : uint16_t
    {
        FILE_GEN_DOS = 0,         // at most 8 ASCII letters/digits, then '.' or nothing
        FILE_GEN_DOS_ALT = 1,     // as FILE_GEN_DOS
        FILE_GEN_PORTABLE = 2,    // at most 256 letters, digits, space and ! # $ % & ' ( ) - @ ^ _ ` { } ~
        FILE_GEN_SHORT = 3,       // at most 8 characters of any kind
        FILE_GEN_WINDOWS = 4,     // at most 256 characters, none of " $ * / : < > ? \ |
    };

    enum COMPARE_FLAGS : uint16_t
    {
        COMPARE_DRIVE = 0x0001,
        COMPARE_DIR = 0x0002,
        COMPARE_FILE = 0x0004,
        COMPARE_EXT = 0x0008,
        COMPARE_ALL = 0x000F,
        COMPARE_CASE_SENSITIVE = 0x1000,
    };

    static constexpr unsigned int PATH_BUFFER_SIZE = 261; // 260 characters and the terminator
    static constexpr unsigned int MAX_DIR_LENGTH = 260;
    static constexpr unsigned int MAX_PART_LENGTH = 256;

    MFileName();
    MFileName(const wchar_t* path, bool isDirectory = false);
    // Joins dir, '\' (unless dir ends with one; an empty dir gives "\"), file, '.'
    // and ext. A joined text longer than 259 characters is refused: the name stays empty.
    MFileName(const wchar_t* dir, const wchar_t* file, const wchar_t* ext, bool isDirectory = false);
    MFileName(const wchar_t* drive, const wchar_t* dir, const wchar_t* file, const wchar_t* ext);
    MFileName(const MFileName& other);
    ~MFileName();

    MFileName& operator=(const MFileName& other);
    MFileName& operator=(const wchar_t* path);
    void COPY(const MFileName& other);
    void FREE();

    // Parts.
    void SET(const wchar_t* path, bool isDirectory);
    void SET_DRIVE_PART(const wchar_t* drive);
    void SET_DIR_PART(const wchar_t* dir, unsigned int maxLength = MAX_DIR_LENGTH);
    void SET_FILE_PART(const wchar_t* file, unsigned int maxLength = MAX_PART_LENGTH);
    void SET_EXT_PART(const wchar_t* ext, unsigned int maxLength = MAX_PART_LENGTH);
    void SET_FILE_EXT_PARTS(const wchar_t* text, unsigned int maxFile = MAX_PART_LENGTH,
                            unsigned int maxExt = MAX_PART_LENGTH);
    void SET_RELATIVE_PATH_MODE(bool on);

    const wchar_t* GET_DRIVE_PART() const;
    const wchar_t* GET_DIR_PART() const;
    const wchar_t* GET_FILE_PART() const;
    const wchar_t* GET_EXT_PART() const;
    bool IS_EMPTY() const;

    // Joined forms, built into the object's path buffer (valid until the next
    // call that builds into it).
    const wchar_t* GET() const;
    operator const wchar_t*() const { return GET(); }
    const wchar_t* GET_DRIVE_DIR_PARTS(bool withSeparator = true) const;
    const wchar_t* GET_FILE_EXT_PARTS() const;
    wchar_t* RESERVE();
    void RELEASE(bool isDirectory);

    // Comparison and filters.
    bool COMPARE(const MFileName& other, unsigned short flags = COMPARE_ALL) const;
    bool operator==(const MFileName& other) const;
    bool operator!=(const MFileName& other) const;
    bool FILTER_EXT(const wchar_t* pattern) const;
    bool FILTER_FILE(const wchar_t* pattern) const;
    bool FILTER(const wchar_t* filePattern, const wchar_t* extPattern) const;
    bool IsSafe(FILE_GENERATION_FLAGS mode) const;
    void MAKE_SAFE(unsigned short mode);

    // Building names.
    MFileName& APPEND(const MFileName& other);
    MFileName& operator+=(const MFileName& other) { return APPEND(other); }
    MFileName RELATIVE_PATH_TO(const MFileName& target) const;
    // The first free name in `dir` (else $TEMP, $TMP, /tmp); returns the advanced
    // counter. When all 65536 numbers are taken the title is left null, so the
    // name names no file.
    unsigned short SET_TEMP_NAME(const wchar_t* dir, const wchar_t* prefix, const wchar_t* ext,
                                 unsigned short start = 0xFFFF, int digits = 0);
    bool ADD_UNIQUE_INDEX(unsigned char width);
    bool FILL_WITH_MODULE_PATH();
    bool FILL_WITH_WORKING_PATH();
    bool FILL_WITH_TEMPORARY_PATH();
    // A null handle names the program; otherwise the module containing that address.
    bool ModuleFileName(HINSTANCE module);

    // File-system operations on the joined path.
    bool DOES_EXIST() const;
    bool IS_WRITABLE() const;
    bool IS_UPDATABLE() const;
    bool REMOVE() const;
    // There is no recycle bin or shell here and nobody to ask (`interactive` has
    // no effect): REMOVE_SHELL deletes the file, or the folder with its contents,
    // for good; RENAME_SHELL moves it (across devices by copying) and never
    // replaces an existing target. A name with a title or an extension is a file,
    // otherwise its folder is meant.
    bool REMOVE_SHELL(bool interactive) const;
    bool RENAME_SHELL(MFileName& target, bool interactive) const;
    bool CREATE_DIRECTORY() const;
    __int64 FILE_SIZE() const;
    // Copying a file onto itself (same name, or the same file on disk) copies
    // nothing and succeeds.
    bool COPY_FILE(const MFileName& source) const;

    static bool DO_TEST() { return true; }

protected:
    void _INIT();
    static bool _COMPARE_PARTS(const wchar_t* a, const wchar_t* b, unsigned short flags);
    static bool _COMPARE_DIR_PARTS(const wchar_t* a, const wchar_t* b, unsigned short flags);

private:
    using Part = std::optional<std::wstring>;

    static const wchar_t* _Text(const Part& part) { return part ? part->c_str() : L""; }
    static bool _Held(const Part& part) { return part && !part->empty(); }
    // Appends the joining steps into the path buffer; returns the length.
    size_t _JoinDriveDir(size_t pos) const;
    size_t _JoinFileExt(size_t pos) const;
    size_t _Put(size_t pos, const wchar_t* text) const;
    size_t _Put(size_t pos, wchar_t c) const;
    // The path a shell operation works on: GET() with a title, else the folder.
    std::wstring _ShellPath() const;

    Part m_drive;
    Part m_dir;
    Part m_file;
    Part m_ext;
    mutable wchar_t m_path[PATH_BUFFER_SIZE];
    bool m_relativeMode;
};

// Where the parts of `path` begin (null for an absent or empty part); false for a
// null or empty path. Both '\' and '/' are separators.
HVN_COMMON_API bool POSITION_PATH_PARTS(const wchar_t* path, const wchar_t** drive, const wchar_t** dir,
                                        const wchar_t** file, const wchar_t** ext, bool isDirectory);
