#include "base/files/MFileTagReplacer.h"

namespace {

// Every occurrence, left to right; a value holding the marker is not searched again.
bool ReplaceEvery(std::string& text, const std::string& tag, const std::string& value)
{
    if (tag.empty())
        return false;
    bool any = false;
    for (size_t pos = text.find(tag); pos != std::string::npos; pos = text.find(tag, pos + value.size())) {
        text.replace(pos, tag.size(), value);
        any = true;
    }
    return any;
}

} // namespace

MFileTagReplacer::MFileTagReplacer() : MFile(DEFAULT_BUFFER_SIZE) {}

MFileTagReplacer::~MFileTagReplacer()
{
    ClearTags();
    _ClearCopyTags();
    MFile::CLOSE();
}

void MFileTagReplacer::Append(MReplaceTag* tag)
{
    if (tag)
        m_tags.push_back(tag);
}

void MFileTagReplacer::ClearTags()
{
    for (MReplaceTag* tag : m_tags)
        delete tag;
    m_tags.clear();
}

void MFileTagReplacer::_ClearCopyTags()
{
    for (MReplaceTag* tag : m_work)
        delete tag;
    m_work.clear();
}

void MFileTagReplacer::ResetTagList()
{
    _ClearCopyTags();
    m_work.reserve(m_tags.size());
    for (const MReplaceTag* tag : m_tags)
        m_work.push_back(new MReplaceTag(*tag));
}

bool MFileTagReplacer::ReplaceAllTagsInString(const char* line, std::string& out)
{
    out = line ? line : "";
    bool result = true;
    for (size_t i = 0; i < m_work.size();) {
        MReplaceTag* item = m_work[i];
        if (!ReplaceEvery(out, item->m_tag, item->m_value)) {
            ++i;
            continue;
        }
        if (item->m_keep) {
            ++i;
            continue;
        }
        if (!item->m_complete)
            result = false;
        delete item;
        m_work.erase(m_work.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return result;
}

bool MFileTagReplacer::ReplaceAllTagsInFile(MFile& input)
{
    ResetTagList();
    std::string line, out;
    const char cr[] = "\r";
    while (!input.FEOF()) {
        // Whole lines, whatever their length; the CR is consumed and not stored.
        if (input.READ_STRING_UNTIL(line, cr, 0xFFFFFFFEu) == 0xFFFFFFFFu) {
            COPY(input);
            break;
        }
        bool done;
        do {
            done = ReplaceAllTagsInString(line.c_str(), out);
            WRITE_STRING(out);
            WRITE_STRING(cr);
        } while (!done);
    }
    return true;
}
