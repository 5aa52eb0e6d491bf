#include "base/MTag.h"

#include <cstring>

unsigned char MTag::m_file_vmajor = 2;
unsigned char MTag::m_file_vminor = 1;

MTag::MTag() : MTag(nullptr, 1, 0) {}

MTag::MTag(const char* name) : MTag(name, m_file_vmajor, m_file_vminor) {}

MTag::MTag(const char* name, unsigned char vmajor, unsigned char vminor)
{
    INIT(name, vmajor, vminor);
}

MTag::MTag(const MTag& other) : m_skip_final(false)
{
    _CopyFrom(other);
}

MTag& MTag::operator=(const MTag& other)
{
    if (this != &other)
        _CopyFrom(other);
    return *this;
}

void MTag::_CopyFrom(const MTag& other)
{
    std::memcpy(m_name, other.m_name, sizeof(m_name));
    m_written = other.m_written;
    m_vmajor = other.m_vmajor;
    m_vminor = other.m_vminor;
    m_tag_pos = other.m_tag_pos;
    m_data_pos = other.m_data_pos;
    m_skip = other.m_skip;
    m_next = other.m_next;
}

void MTag::_SetName(const char* name)
{
    std::memset(m_name, 0, sizeof(m_name));
    if (name)
        for (int i = 0; i < 6 && name[i]; ++i)
            m_name[i] = name[i];
}

void MTag::INIT(const char* name)
{
    INIT(name, m_file_vmajor, m_file_vminor);
}

void MTag::INIT(const char* name, unsigned char vmajor, unsigned char vminor)
{
    _SetName(name);
    m_written = false;
    m_skip_final = false;
    m_vmajor = vmajor;
    m_vminor = vminor;
    m_tag_pos = -1;
    m_data_pos = -1;
    m_skip = 0;
    m_next = nullptr;
}

bool MTag::operator==(const MTag& other) const
{
    return std::strcmp(m_name, other.m_name) == 0 && m_vmajor == other.m_vmajor;
}

bool MTag::COMPARE(const MTag& other, unsigned long mode) const
{
    if (std::strcmp(m_name, other.m_name) != 0)
        return false;
    if (mode == 0)
        return true;
    if (mode == 1)
        return m_vmajor >= other.m_vmajor;
    return m_vmajor == other.m_vmajor;
}

bool MTag::READ(MFile& file)
{
    m_tag_pos = file.TELL();
    m_data_pos = m_tag_pos + HEADER_SIZE;
    char name[6];
    int32_t length = 0;
    const bool ok = file.READ(name, 6) == 6 && file.READ(&m_vmajor, 1) == 1 && file.READ(&m_vminor, 1) == 1 &&
                    file.READ(&length, 1) == 1;
    std::memset(m_name, 0, sizeof(m_name));
    std::memcpy(m_name, name, 6);
    m_skip = length;
    m_written = false;
    m_skip_final = false;
    return ok;
}

bool MTag::WRITE(MFile& file)
{
    m_tag_pos = file.TELL();
    m_data_pos = m_tag_pos + HEADER_SIZE;
    char name[6];
    std::memcpy(name, m_name, 6);
    const int32_t length = static_cast<int32_t>(static_cast<uint32_t>(m_skip));
    if (file.WRITE(name, 6) != 6 || file.WRITE(&m_vmajor, 1) != 1 || file.WRITE(&m_vminor, 1) != 1 ||
        file.WRITE(&length, 1) != 1)
        return false;
    m_written = true;
    m_skip_final = false;
    return true;
}

bool MTag::UPDATE_SKIP(MFile& file)
{
    if (m_skip_final)
        return true;
    m_skip = file.TELL() - m_data_pos;
    const int32_t length = static_cast<int32_t>(static_cast<uint32_t>(m_skip));
    if (!file.SEEK(m_tag_pos + 8, 0) || file.WRITE(&length, 1) != 1)
        return false;
    if (!file.SEEK(m_data_pos + m_skip, 0))
        return false;
    m_skip_final = true;
    return true;
}

MTagList::MTagList() : m_head("HVNCOM") {}
