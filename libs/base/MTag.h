#pragma once
// Headers of the tagged file format: six name bytes, major and minor version, and the
// signed 32-bit length of the content that follows (through the file's byte order),
// 12 bytes in all; and the list that indexes the tags of a file.
#include <cstdint>
#include <vector>

#include "base/BaseExport.h"
#include "common/MFile.h"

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
class HVN_BASE_API MTagList {
public:
    MTagList();

    MTag& GET_HEAD_TAG() { return m_head; }
    unsigned int SIZE() const { return static_cast<unsigned int>(m_tags.size()); }

    MTag m_head;
    std::vector<MTag> m_tags;
};
