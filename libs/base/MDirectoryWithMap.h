#pragma once
// A folder listing that keeps, beside the names on disk, a map from on-disk names to
// logical names. A logical name that cannot be a folder name on disk is stored under a
// generated name "map<hex>", the pair recorded in the folder's map file ".map" (lines
// "<disk>-><logical>", CR LF, ANSI). Results are Windows error numbers (0 success;
// 1017 inconsistent map, 30/29 map file read/write failure, 1223 cancelled).
#include <cstdio>
#include <string>
#include <vector>

#include "base/BaseExport.h"
#include "base/text/StringMaps.h"
#include "platform/win/Types.h"

// Asked before each item DeleteFolder removes: 0 go on, 0xFFFFFFFF cancel, else an error
// number that stops the deletion.
class IDirectoryRemoveAsker {
public:
    virtual DWORD AskRemove(bool isFolder, const wchar_t* fullPath, const wchar_t* name) = 0;

protected:
    ~IDirectoryRemoveAsker() = default;
};

class HVN_BASE_API MDirectoryWithMap {
public:
    enum NameFlags : unsigned short { NAME_MAPPED = 1, NAME_DOTS = 2, NAME_FOLDER = 4, NAME_FILE = 8 };
    enum ReadFlags : unsigned short {
        READ_MAP = 1, READ_DOTS = 2, READ_FOLDERS = 4, READ_FILES = 8, READ_RECURSIVE = 0x10
    };

    MDirectoryWithMap();
    ~MDirectoryWithMap();

    void Clear();
    DWORD Read(const wchar_t* folder, unsigned short flags, const wchar_t* mapFileName = nullptr,
               const wchar_t* pattern = nullptr, const wchar_t* prefix = nullptr);
    DWORD WriteMapFile(const wchar_t* pathOrFolder, const wchar_t* fileName = nullptr) const;
    void ClearMapFromUnusedNames();
    unsigned short RemoveName(const wchar_t* diskName);

    unsigned int GetCount() const { return unsigned(m_names.size()); }
    // Index arguments outside the list raise std::invalid_argument.
    void GetName(std::wstring& name, unsigned int index) const;
    unsigned short GetNameFlags(unsigned int index) const;
    unsigned int GetNameIndex(const wchar_t* name) const;
    void GetMappedName(std::wstring& name, unsigned int index) const;
    unsigned int GetMappedNameIndex(const wchar_t* name) const;
    bool Name2MappedName(const wchar_t* disk, std::wstring* mapped) const;
    bool MappedName2Name(const wchar_t* mapped, std::wstring* name) const;
    bool GetNonmappedName(std::wstring& out, const wchar_t* name) const;

    // Makes sure a sub-folder for the logical name exists under parent; parent becomes its path.
    DWORD CheckCreateFolder(std::wstring& parent, const wchar_t* wantedName, bool reread);
    // Deletes the folder of a logical or disk name with everything in it (no link is
    // followed); on failure parent holds the path of the item that failed.
    DWORD DeleteFolder(std::wstring& parent, const wchar_t* name, bool reread, IDirectoryRemoveAsker* asker);

    // A name "map<hex>" (or pattern with "*" replaced by the number) not yet present in folder.
    static DWORD FindUniqueName(const std::wstring& folder, const wchar_t* pattern, std::wstring& name);

    static const wchar_t* const mg_map_file_name_default;
    static const wchar_t* const mg_maped_nonmapped_devider;

protected:
    bool _MappedName2NameSafe(const wchar_t* mapped, std::wstring* name) const;
    static DWORD _WriteMapFileEntry(FILE* file, const wchar_t* name, const wchar_t* mapped);

private:
    DWORD _ReadMapFile(const std::wstring& path);
    DWORD _CollectTree(const std::wstring& folder, std::vector<std::pair<std::wstring, bool>>& items) const;

    std::vector<std::wstring> m_names;
    std::vector<unsigned short> m_flags;
    CMapStringIToString m_map;
};
