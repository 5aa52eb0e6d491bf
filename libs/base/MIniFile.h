#pragma once
// An INI document in memory: sections of key/value texts, both found without regard to
// letter case (names keep the spelling of their first use). It reads narrow (ANSI) files
// and their UTF-16 twins ("_u" before the extension, preferred when present), and writes
// the twin: UTF-16LE without byte-order mark, CR LF line ends, ";" comments, "[General]"
// first, "key = value" lines, continuation lines that begin with "=".
// An optional filter of interesting records limits what a read keeps.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseExport.h"
#include "base/text/StringMaps.h"
#include "platform/win/Types.h"

class IniLineReader;

class HVN_BASE_API MIniFile {
public:
    // Characters that open a comment line when reading.
    static const wchar_t* const mg_comments_characters;

    struct Section {
        explicit Section(const std::wstring& name) : m_name(name) {}
        std::wstring m_name;
        CMapStringIToString m_entries;
    };

    MIniFile();
    MIniFile(const MIniFile&) = delete;
    MIniFile& operator=(const MIniFile&) = delete;
    ~MIniFile();

    // 0x1 deletes every section; 0x2 (without 0x1) keeps sections and keys but empties
    // every value; 0x4 empties the filter (which then admits nothing).
    void Clear(DWORD flags);

    // ---- reading -------------------------------------------------------------------
    // 0 on success, also for a missing file; 1017 for an over-long line; else the
    // system's error number.
    DWORD ReadFromFile(const wchar_t* path, int append);
    // An open file, UTF-16LE when the last ReadFromFile found the UTF-16 twin, else ANSI
    // (opened in binary mode: CR LF is taken as a line end). Read replaces the content,
    // Append adds to it.
    DWORD Read(FILE* file);
    DWORD Append(FILE* file);
    bool IsUnicode() const { return m_unicode; }

    // ---- values --------------------------------------------------------------------
    bool HasValue(const wchar_t* section, const wchar_t* key) const;
    bool GetValue(std::wstring& out, const wchar_t* section, const wchar_t* key) const;
    std::wstring& GetValue(std::wstring& out, const wchar_t* section, const wchar_t* key,
                           const wchar_t* defaultValue) const;
    DWORD GetValueDWORD(const wchar_t* section, const wchar_t* key, DWORD defaultValue) const;
    double GetValueDouble(const wchar_t* section, const wchar_t* key, double defaultValue) const;
    // With detectChange: true only when the stored text changed (compared with case) or
    // the entry or section is new.
    bool SetValue(const wchar_t* section, const wchar_t* key, const wchar_t* text, bool detectChange);
    bool SetValue(const wchar_t* section, const wchar_t* key, DWORD value, bool detectChange);

    unsigned int GetSectionsCount() const { return static_cast<unsigned int>(m_sections.size()); }
    // An index beyond the sections gives the empty name and no entries.
    std::wstring& GetSectionName(std::wstring& out, unsigned int sectionIndex) const;
    unsigned int GetEntriesCount(unsigned int sectionIndex) const;
    // An entry index at or beyond the count gives the last entry.
    std::wstring& GetEntryName(std::wstring& out, unsigned int sectionIndex, unsigned int entryIndex,
                               int wantValue) const;

    // ---- filter --------------------------------------------------------------------
    void AddInterestedRecord(const wchar_t* section, const wchar_t* key);
    void SetInterestedRecord(const wchar_t* section, const wchar_t* key);
    bool IsRecordInterested(const wchar_t* section, const wchar_t* key) const;

    // ---- writing -------------------------------------------------------------------
    // Writes the UTF-16 twin of path; 0 or a Windows error number (1 when the system
    // gives none). Names that would read back as other records are refused (87) before
    // the file is made: line breaks in section or key names, empty keys, keys with "=".
    DWORD WriteToFile(const wchar_t* path, const wchar_t* comment) const;
    // path with "_u" before the extension of its file name, or appended without one.
    static void MakeUnicodeName(std::wstring& out, const wchar_t* path);

protected:
    using SectionList = std::vector<std::unique_ptr<Section>>;

    static Section* _FindSection(const SectionList& sections, const wchar_t* name);
    static Section* _GetCreateSection(SectionList& sections, const wchar_t* name, bool* created = nullptr);
    Section* _GetSectionByIndex(unsigned int index) const;
    DWORD _Parse(IniLineReader& reader);
    void _Store(const std::wstring& section, const std::wstring& key, const std::wstring& value);

    SectionList m_sections;
    std::unique_ptr<SectionList> m_filter;
    bool m_unicode = false;
};
