#pragma once
// Copies a text file into itself while replacing marker strings (tags) by values, line by
// line (lines end in CR). A one-shot tag is used up by the first line that holds it; a
// chain of incomplete one-shot tags with one marker repeats its template line once per
// tag. Keep tags stay available and replace their marker once per line.
#include <string>
#include <vector>

#include "base/BaseExport.h"
#include "common/files/MFile.h"

class HVN_BASE_API MReplaceTag {
public:
    MReplaceTag(const std::string& tag, const std::string& value, bool complete, bool keep)
        : m_tag(tag), m_value(value), m_complete(complete), m_keep(keep)
    {
    }

    std::string m_tag;
    std::string m_value;
    // The tag's last use: its line is not repeated for it.
    bool m_complete;
    // The tag stays available after use; it counts as complete.
    bool m_keep;
};

class HVN_BASE_API MFileTagReplacer : public MFile {
public:
    MFileTagReplacer();
    ~MFileTagReplacer() override;
    MFileTagReplacer(const MFileTagReplacer&) = delete;
    MFileTagReplacer& operator=(const MFileTagReplacer&) = delete;

    // Takes ownership.
    void Append(MReplaceTag* tag);
    void ClearTags();
    // A fresh working copy of the tags for one run.
    void ResetTagList();
    // False when an incomplete one-shot tag was used (the line is to be written again).
    bool ReplaceAllTagsInString(const char* line, std::string& out);
    // Writes the input, tags replaced, into this (open) file; text after the last CR is
    // copied unchanged.
    bool ReplaceAllTagsInFile(MFile& input);

protected:
    void _ClearCopyTags();

private:
    std::vector<MReplaceTag*> m_tags;
    std::vector<MReplaceTag*> m_work;
};
