#include "base/files/MTag.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win/Errors.h"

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

namespace {

bool NameIs(const MTag& tag, const char* name)
{
    return std::strcmp(tag.m_name, name) == 0;
}

// Same name and same major version.
bool SameTag(const MTag& a, const MTag& b)
{
    return std::strcmp(a.m_name, b.m_name) == 0 && a.m_vmajor == b.m_vmajor;
}

} // namespace

long MTagList::_IndexOf(const MTag* entry) const
{
    if (!entry || m_tags.empty() || entry < m_tags.data() || entry >= m_tags.data() + m_tags.size())
        return -1;
    return static_cast<long>(entry - m_tags.data());
}

void MTagList::_ListRun(MFile& file, uint64_t limit)
{
    m_tags.clear();
    uint64_t total = 0;
    for (;;) {
        MTag tag;
        if (!tag.READ(file) || tag.m_skip < 0)
            break;
        total += MTag::HEADER_SIZE + static_cast<uint64_t>(tag.m_skip);
        if (NameIs(tag, "HVNCOM")) {
            m_head = tag;
            // The head's content is not skipped: the next header follows its header.
            if (limit != UINT64_MAX && total >= limit)
                break;
            continue;
        }
        m_tags.push_back(tag);
        if (limit != UINT64_MAX && total >= limit)
            break;
        if (!file.SEEK(tag.m_skip, 1))
            break;
    }
}

bool MTagList::BUILD_TAG_LIST(MFile& file)
{
    if (!file.IS_OPEN())
        return false;
    const __int64 position = file.TELL();
    bool ok = false;
    m_tags.clear();
    if (file.SEEK(0, 0) && m_head.READ(file) && NameIs(m_head, "HVNCOM")) {
        ok = true;
        _ListRun(file, UINT64_MAX);
    }
    file.SEEK(position, 0);
    return ok;
}

bool MTagList::BUILD_TAG_LIST(MFile& file, unsigned int limit)
{
    if (!file.IS_OPEN())
        return false;
    _ListRun(file, limit);
    return true;
}

bool MTagList::BUILD_TAG_LIST(MFile& file, MTag& parent, bool seek)
{
    if (parent.m_vmajor < 2 || NameIs(parent, "DATA") ||
        (NameIs(parent, "MUID") && !(parent.m_vmajor == 2 && parent.m_vminor == 0)) ||
        parent.m_skip < MTag::HEADER_SIZE || !file.IS_OPEN())
        return false;
    if (seek && !file.SEEK(parent.m_data_pos, 0))
        return false;
    // Children that would end beyond their parent are not taken.
    const __int64 end = file.TELL() + parent.m_skip;
    _ListRun(file, static_cast<uint64_t>(parent.m_skip));
    while (!m_tags.empty() && m_tags.back().m_data_pos + m_tags.back().m_skip > end)
        m_tags.pop_back();
    return true;
}

void MTagList::BUILD_TAG_TREE(MFile& file, __int64 start, __int64 end)
{
    m_tags.clear();
    if (!file.IS_OPEN())
        return;
    const __int64 position = file.TELL();
    if (!file.SEEK(0, 2)) {
        file.SEEK(position, 0);
        return;
    }
    const __int64 fileSize = file.TELL();
    _Walk(file, start, end == -1 ? fileSize : std::min(end, fileSize), fileSize, 0);
}

void MTagList::_Walk(MFile& file, __int64 start, __int64 end, __int64 fileSize, int depth)
{
    if (depth >= MAX_TREE_DEPTH || start < 0 || !file.SEEK(start, 0))
        return;
    __int64 running = start;
    for (;;) {
        MTag tag;
        if (!tag.READ(file) || tag.m_skip < 0)
            return;
        const __int64 contentEnd = tag.m_data_pos + tag.m_skip;
        // Content beyond the file or beyond the enclosing tag ends the walk.
        if (contentEnd > fileSize || contentEnd > end)
            return;
        if (NameIs(tag, "HVNCOM"))
            m_head = tag;
        else
            m_tags.push_back(tag);
        if (!NameIs(tag, "DATA") && !NameIs(tag, "MUID") && tag.m_skip >= MTag::HEADER_SIZE)
            _Walk(file, tag.m_data_pos, contentEnd, fileSize, depth + 1);
        running += MTag::HEADER_SIZE + tag.m_skip;
        if (running >= end)
            return;
        if (!file.SEEK(contentEnd, 0))
            return;
    }
}

MTag* MTagList::FIND_TAG_EX(MFile& file, MTag* after, MTag& pattern, unsigned long versionMode,
                            unsigned long searchMode, bool seek)
{
    if (m_tags.empty() || pattern.m_name[0] == 0)
        return nullptr;
    size_t index = 0;
    if (after) {
        const long at = _IndexOf(after);
        if (at < 0)
            return nullptr;
        index = static_cast<size_t>(at) + 1;
    }
    for (; index < m_tags.size(); ++index) {
        MTag& entry = m_tags[index];
        if (std::strcmp(entry.m_name, pattern.m_name) != 0)
            continue;
        if (searchMode == 1) {
            if (entry.m_written)
                continue;
        } else if (searchMode != 0) {
            continue;
        }
        if (versionMode == 1) {
            if (entry.m_vmajor > pattern.m_vmajor)
                continue;
        } else if (versionMode != 0 && entry.m_vmajor != pattern.m_vmajor) {
            continue;
        }
        if (seek && !file.SEEK(entry.m_data_pos, 0))
            return nullptr;
        pattern = entry;
        return &entry;
    }
    return nullptr;
}

MTag* MTagList::NEXT_TAG(MFile& file, MTag* after, bool seek)
{
    size_t index = 0;
    if (after) {
        const long at = _IndexOf(after);
        if (at < 0)
            return nullptr;
        index = static_cast<size_t>(at) + 1;
    }
    if (index >= m_tags.size())
        return nullptr;
    MTag& entry = m_tags[index];
    if (seek && !file.SEEK(entry.m_data_pos, 0))
        return nullptr;
    return &entry;
}

bool MTagList::WRITE_TAG_BEGIN(MFile& file, MTag& tag)
{
    const unsigned char vmajor = tag.m_vmajor, vminor = tag.m_vminor;
    MTag probe(tag);
    MTag* found = FIND_TAG_EX(file, nullptr, probe, 2, 1, false);
    size_t index;
    if (found) {
        index = static_cast<size_t>(found - m_tags.data());
    } else {
        m_tags.push_back(tag);
        index = m_tags.size() - 1;
    }
    MTag& entry = m_tags[index];
    entry.m_vmajor = vmajor;
    entry.m_vminor = vminor;
    entry.m_skip = 0;
    if (!entry.WRITE(file))
        return false;
    tag = entry;
    return true;
}

bool MTagList::REMOVE_TAGS(MTag& pattern, unsigned long mode)
{
    if (mode > 1)
        return false;
    const size_t before = m_tags.size();
    std::erase_if(m_tags, [&](const MTag& entry) { return SameTag(entry, pattern) && (mode == 0 || !entry.m_written); });
    return m_tags.size() != before;
}

namespace {

bool ConvertInto(MFile& source, MFile& target, MTagList& list, unsigned char vmajor, unsigned char vminor)
{
    if (!list.BUILD_TAG_LIST(source))
        return false;
    MTag head("HVNCOM", vmajor, vminor);
    if (!head.WRITE(target) || !head.UPDATE_SKIP(target))
        return false;
    for (MTag* old = list.NEXT_TAG(source, nullptr, true); old; old = list.NEXT_TAG(source, old, true)) {
        MTag outer(old->m_name, vmajor, vminor);
        MTag data("DATA", old->m_vmajor, old->m_vminor);
        if (!outer.WRITE(target) || !data.WRITE(target))
            return false;
        if (target.COPY(source, old->m_skip) != old->m_skip)
            return false;
        if (!data.UPDATE_SKIP(target) || !outer.UPDATE_SKIP(target))
            return false;
    }
    // A listing cut short by a damaged header must not pass for a whole conversion.
    return source.SEEK(0, 2) && (list.SIZE() == 0 || source.TELL() == list.m_tags.back().m_data_pos + list.m_tags.back().m_skip);
}

} // namespace

bool MTagList::CONVERT(MFileName& name, unsigned char vmajor, unsigned char vminor)
{
    if (vmajor == 0 && vminor == 0) {
        vmajor = MTag::m_file_vmajor;
        vminor = MTag::m_file_vminor;
    }
    MTag first;
    {
        MFile probe;
        if (!probe.OPEN_READ(name))
            return false;
        const bool read = first.READ(probe);
        probe.CLOSE();
        if (!read)
            return false;
    }
    if (first.m_vmajor == vmajor)
        return true;
    if (first.m_vmajor > vmajor)
        return false;

    MFileName temp;
    std::wstring dir = name.GET_DRIVE_DIR_PARTS(true);
    if (dir.empty())
        dir = L"./"; // beside the file, not in the temporary folder
    temp.SET_TEMP_NAME(dir.c_str(), L"~hvntag", L".tmp");
    if (temp.IS_EMPTY() || temp.DOES_EXIST() || !name.RENAME_SHELL(temp, false))
        return false;

    bool ok;
    {
        MFile source, target;
        MTagList list;
        ok = source.OPEN_READ(temp) && target.OPEN_WRITE(name) && ConvertInto(source, target, list, vmajor, vminor);
        source.CLOSE();
        target.CLOSE();
        ok = ok && target.GET_RESULT() == 0;
    }
    if (ok)
        return temp.REMOVE();
    // The previous file goes back under its name.
    name.REMOVE();
    temp.RENAME_SHELL(name, false);
    return false;
}

// ---- MFileTagged ---------------------------------------------------------------------

MFileTagged::MFileTagged() : MFile(DEFAULT_BUFFER_SIZE) {}

MFileTagged::~MFileTagged()
{
    _FreeChain();
    MFile::CLOSE();
}

void MFileTagged::_FreeChain()
{
    while (m_first) {
        MTag* next = m_first->m_next;
        delete m_first;
        m_first = next;
    }
}

void MFileTagged::_IndexTopLevel()
{
    const __int64 position = TELL();
    const __int64 size = SEEK(0, 2) ? TELL() : -1;
    SEEK(position, 0);
    _FreeChain();
    MTag* last = nullptr;
    for (;;) {
        MTag tag;
        if (!tag.READ(*this) || tag.m_skip < 0 || tag.m_data_pos + tag.m_skip > size)
            break;
        if (NameIs(tag, "HVNCOM"))
            continue;
        MTag* entry = new MTag(tag);
        entry->m_next = nullptr;
        (last ? last->m_next : m_first) = entry;
        last = entry;
        if (!SEEK(tag.m_skip, 1))
            break;
    }
}

bool MFileTagged::_OPEN(const MFileName& name, unsigned short mode)
{
    MFile::CLOSE();
    m_backup_name.FREE();
    switch (mode) {
    case MODE_READ:
    case MODE_UPDATE:
        if (!MFile::_OPEN(name, mode))
            return false;
        _IndexTopLevel();
        return true;
    case MODE_WRITE: {
        _FreeChain();
        if (name.DOES_EXIST() && MFile::_OPEN(name, MODE_READ)) {
            _IndexTopLevel();
            MFile::CLOSE();
            MFileName backup(name);
            const wchar_t* ext = backup.GET_EXT_PART();
            if (ext && ::wcscasecmp(ext, L".bak") == 0) {
                // A ".bak" file keeps its own backup apart from itself.
                const std::wstring title = std::wstring(backup.GET_FILE_PART()) + L".bak";
                backup.SET_FILE_PART(title.c_str());
            }
            backup.SET_EXT_PART(L".bak", 256);
            if (backup.DOES_EXIST())
                backup.REMOVE();
            MFileName from(name);
            if (!from.RENAME_SHELL(backup, false)) {
                _FreeChain();
                return false;
            }
            m_backup_name = backup;
        }
        if (!MFile::_OPEN(name, MODE_WRITE))
            return false;
        MTag head("HVNCOM");
        return head.WRITE(*this) && head.UPDATE_SKIP(*this);
    }
    default:
        return false;
    }
}

MTag* MFileTagged::FIND_TAG(MTag* after, MTag& pattern, unsigned long mode, bool seek)
{
    if (mode > 1)
        return nullptr;
    for (MTag* entry = after ? after->m_next : m_first; entry; entry = entry->m_next) {
        if (!SameTag(*entry, pattern) || (mode == 1 && entry->m_written))
            continue;
        if (seek && !SEEK(entry->m_data_pos, 0))
            return nullptr;
        pattern = *entry;
        return entry;
    }
    return nullptr;
}

MTag* MFileTagged::NEXT_TAG(MTag* after, bool seek)
{
    MTag* entry = after ? after->m_next : m_first;
    if (entry && seek && !SEEK(entry->m_data_pos, 0))
        return nullptr;
    return entry;
}

bool MFileTagged::WRITE_TAG_BEGIN(MTag& tag)
{
    MTag* entry = m_first;
    MTag* last = nullptr;
    for (; entry; last = entry, entry = entry->m_next)
        if (SameTag(*entry, tag) && !entry->m_written)
            break;
    if (!entry) {
        entry = new MTag(tag);
        entry->m_next = nullptr;
        (last ? last->m_next : m_first) = entry;
    }
    entry->m_vmajor = tag.m_vmajor;
    entry->m_vminor = tag.m_vminor;
    entry->m_skip = 0;
    if (!entry->WRITE(*this))
        return false;
    tag = *entry;
    return true;
}

bool MFileTagged::WRITE_TAG_END(MTag& tag)
{
    const __int64 end = TELL();
    if (tag.m_tag_pos < 0 || end < tag.m_data_pos || !SEEK(tag.m_tag_pos, 0))
        return false;
    tag.m_skip = end - tag.m_data_pos;
    if (!tag.WRITE(*this))
        return false;
    return SEEK(tag.m_skip, 1);
}

bool MFileTagged::REMOVE_TAGS(MTag& pattern, unsigned long /*unused*/)
{
    bool removed = false;
    MTag** link = &m_first;
    while (*link) {
        MTag* entry = *link;
        if (SameTag(*entry, pattern)) {
            *link = entry->m_next;
            delete entry;
            removed = true;
        } else {
            link = &entry->m_next;
        }
    }
    return removed;
}

void MFileTagged::CLOSE()
{
    if (!IS_OPEN()) {
        MFile::CLOSE();
        return;
    }
    bool merged = true;
    if (_Mode() == MODE_WRITE && !m_backup_name.IS_EMPTY()) {
        MFile backup(DEFAULT_BUFFER_SIZE);
        if (backup.OPEN_READ(m_backup_name)) {
            // A kind of tag this save wrote is the save's own: the earlier file's other copies
            // of it (a longer list, an older version) are stale, not someone else's data.
            std::vector<std::string> written;
            for (const MTag* entry = m_first; entry; entry = entry->m_next)
                if (entry->m_written)
                    written.emplace_back(entry->m_name);
            const auto rewritten = [&written](const MTag& old) {
                return std::find(written.begin(), written.end(), old.m_name) != written.end();
            };
            for (MTag* entry = m_first; entry && merged; entry = entry->m_next) {
                if (entry->m_written || rewritten(*entry))
                    continue;
                const __int64 oldData = entry->m_data_pos;
                merged = entry->WRITE(*this) && backup.SEEK(oldData, 0) && COPY(backup, entry->m_skip) == entry->m_skip;
            }
            backup.CLOSE();
        } else {
            merged = false;
        }
        // A backup that could not be read back whole is kept.
        if (merged)
            m_backup_name.REMOVE();
        m_backup_name.FREE();
    }
    MFile::CLOSE();
    if (!merged)
        _RECORD_RESULT(ERROR_READ_FAULT);
}
