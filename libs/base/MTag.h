#pragma once
// Headers of the tagged file format: six name bytes, major and minor version, and the
// signed 32-bit length of the content that follows (through the file's byte order),
// 12 bytes in all; and the list that indexes the tags of a file.
#include <cstdint>
#include <vector>

#include "base/BaseExport.h"
#include "common/files/MFile.h"

class HVN_BASE_API MTag {
public:
    static constexpr int HEADER_SIZE = 12;
    // The current format version, used for the head tag and tags named alone.
    static unsigned char m_file_vmajor;
    static unsigned char m_file_vminor;

    MTag();
    explicit MTag(const char* name);
    MTag(const char* name, unsigned char vmajor, unsigned char vminor);
    // Copies take every field but the length-final flag: a new copy starts with it clear,
    // an assigned tag keeps its own.
    MTag(const MTag& other);
    MTag& operator=(const MTag& other);
    ~MTag() = default;

    void INIT(const char* name);
    void INIT(const char* name, unsigned char vmajor, unsigned char vminor);

    // Names equal and major versions equal.
    bool operator==(const MTag& other) const;
    // Names equal; mode 0 nothing more, 1 this major at least other's, else majors equal.
    bool COMPARE(const MTag& other, unsigned long mode) const;

    // The header at the current position; the file is left at the content.
    bool READ(MFile& file);
    // Writes the header at the current position and records the positions.
    bool WRITE(MFile& file);
    // With the file at the end of the content: patches the length once.
    bool UPDATE_SKIP(MFile& file);
    // Lets the next UPDATE_SKIP patch the length again.
    void UNDO_UPDATE() { m_skip_final = false; }
    // The two version bytes, major then minor.
    unsigned char* VERSION() { return &m_vmajor; }

    const char* GetName() const { return m_name; }
    bool IsWritten() const { return m_written; }
    bool IsSkipFinal() const { return m_skip_final; }
    __int64 GetTagPos() const { return m_tag_pos; }
    __int64 GetDataPos() const { return m_data_pos; }
    __int64 GetSkip() const { return m_skip; }

    char m_name[7];
    bool m_written;
    bool m_skip_final;
    unsigned char m_vmajor;
    unsigned char m_vminor;
    __int64 m_tag_pos;
    __int64 m_data_pos;
    __int64 m_skip;
    MTag* m_next;

private:
    void _SetName(const char* name);
    void _CopyFrom(const MTag& other);
};

// The tags of a file; the head tag ("HVNCOM") is kept apart from the others.
// Every operation takes the open file the list indexes.
class HVN_BASE_API MTagList {
public:
    MTagList();

    MTag& GET_HEAD_TAG() { return m_head; }
    unsigned int SIZE() const { return static_cast<unsigned int>(m_tags.size()); }

    // The whole file's top-level tags; true when its first tag is "HVNCOM".
    bool BUILD_TAG_LIST(MFile& file);
    // Tags from the current position until `limit` bytes of tags have been passed.
    bool BUILD_TAG_LIST(MFile& file, unsigned int limit);
    // The children of `parent`; false (list untouched) when it cannot have any.
    bool BUILD_TAG_LIST(MFile& file, MTag& parent, bool seek);
    // Every tag of [start, end) and all their descendants, parents first; end -1 is the
    // end of the file.
    void BUILD_TAG_TREE(MFile& file, __int64 start, __int64 end);

    // searchMode 0: any entry, 1: not written again, else none. versionMode 0: any
    // version, 1: entry major not above the pattern's, else the same major.
    MTag* FIND_TAG_EX(MFile& file, MTag* after, MTag& pattern, unsigned long versionMode, unsigned long searchMode,
                      bool seek);
    MTag* FIND_TAG(MFile& file, MTag* after, MTag& pattern, unsigned long searchMode, bool seek)
    {
        return FIND_TAG_EX(file, after, pattern, 2, searchMode, seek);
    }
    MTag* NEXT_TAG(MFile& file, MTag* after, bool seek);

    bool WRITE_TAG_BEGIN(MFile& file, MTag& tag);
    bool WRITE_TAG_END(MFile& file, MTag& tag) { return tag.UPDATE_SKIP(file); }
    // Drops entries (the file is not changed): mode 0 all with the pattern's name and
    // major, 1 only those not written again.
    bool REMOVE_TAGS(MTag& pattern, unsigned long mode);

    // Turns a flat version-1 file into containers holding one "DATA" tag each. On a
    // failure after the file was moved aside, the previous file is put back.
    static bool CONVERT(MFileName& name, unsigned char vmajor, unsigned char vminor);

    // Deepest nesting the tree walk enters; deeper content is not listed.
    static constexpr int MAX_TREE_DEPTH = 64;

    MTag m_head;
    std::vector<MTag> m_tags;

private:
    void _ListRun(MFile& file, uint64_t limit);
    void _Walk(MFile& file, __int64 start, __int64 end, __int64 fileSize, int depth);
    long _IndexOf(const MTag* entry) const;
};

// A file of tags. Opening an existing file for writing moves it to ".bak"; CLOSE then
// copies every old tag that was neither written again nor removed into the new file.
class HVN_BASE_API MFileTagged : public MFile {
public:
    MFileTagged();
    MFileTagged(const MFileTagged&) = delete;
    MFileTagged& operator=(const MFileTagged&) = delete;
    // Frees the chain and closes without copying back: a ".bak" stays.
    ~MFileTagged() override;

    bool READ_TAG(MTag& tag) { return tag.READ(*this); }
    // mode 0: any, 1: not written since the opening, else none. A copy handed back in
    // `pattern` may be passed as `after` to continue.
    MTag* FIND_TAG(MTag* after, MTag& pattern, unsigned long mode, bool seek);
    MTag* NEXT_TAG(MTag* after, bool seek);
    bool WRITE_TAG_BEGIN(MTag& tag);
    bool WRITE_TAG_END(MTag& tag);
    bool REMOVE_TAGS(MTag& pattern, unsigned long unused = 0);

    // Merges the old tags from the backup and deletes it. When the backup cannot be
    // read back whole it is kept and GET_RESULT reports the failure.
    void CLOSE() override;

    const MTag* FirstTag() const { return m_first; }
    const MFileName& BackupName() const { return m_backup_name; }

protected:
    bool _OPEN(const MFileName& name, unsigned short mode) override;

private:
    void _FreeChain();
    void _IndexTopLevel();
    void _CloseAsFile() { MFile::CLOSE(); }

    MTag* m_first = nullptr;
    MFileName m_backup_name;
};
