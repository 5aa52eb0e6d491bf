/*
 * Extends the GUI profile's reading and writing with the visualisation preferences. On reading,
 * the base class sees each tag first and a chapter reader takes over for the visualisation
 * element; on writing, the chapter tree follows what the base class wrote. The chapter is
 * borrowed, while the attachment is owned and deleted here.
 */
#include "document/GuiProfileCorvan.h"

#include "document/project/PreferenceChapterSax.h"
#include "ui/preferences/elements/PreferenceElements.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

const std::wstring kVisualisation = L"Visualisation";

// The chapter's element, its child chapters (all of them right below the visualisation
// chapter, else only the renderer's) and its elements, each in name order.
bool WriteChapter(MSAXWriter& writer, CPreferenceChapter& chapter)
{
    // A chapter of another class has no lists to filter here, so it saves itself whole.
    auto* owned = dynamic_cast<CPreferencesChapterRP*>(&chapter);
    if (!owned)
        return chapter.Save(writer);
    bool ok = writer.WriteStartTag(chapter.GetTag().c_str());
    for (const auto& [name, child] : owned->GetChapters())
        if (name == L"Renderer" || chapter.GetTag() == kVisualisation)
            ok &= WriteChapter(writer, *child);
    for (const auto& [name, element] : owned->GetElements())
        ok &= element->Save(writer);
    // The end tag is written even after a failed child, and the failure is still returned.
    return writer.WriteEndTag(chapter.GetTag().c_str()) && ok;
}

} // namespace

MGuiProfileCorvan::MGuiProfileCorvan(const MSAXProductInfo& product, const MSAXApplicationInfo& application,
                                     CCmdTarget* commandSet)
    : MGuiProfile(product, application, 0), m_commandSet(commandSet)
{
}

MGuiProfileCorvan::MGuiProfileCorvan(const MSAXProductInfo& product, const MSAXApplicationInfo& application,
                                     CPreferenceChapter* visualisation)
    : MGuiProfile(product, application, 0), m_visualisation(visualisation)
{
}

MGuiProfileCorvan::~MGuiProfileCorvan()
{
    delete m_attachment;
}

void MGuiProfileCorvan::SetAttachment(IGuiProfileAttachment* attachment)
{
    // Setting the same object again must not delete it, or the member would point to freed memory.
    if (attachment == m_attachment)
        return;
    delete m_attachment;
    m_attachment = attachment;
}

bool MGuiProfileCorvan::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (MGuiProfile::HandleTag(tag, reader))
        return true;
    if (tag != kVisualisation)
        return false;
    // A chapter reader per element: the previous one has finished its element.
    m_chapterReader = std::make_unique<CorvanSAXPreference>(m_visualisation);
    // The reader is pushed as a bare pointer, so the member has to keep it alive while its element
    // is parsed.
    reader.PushTagHandler(m_chapterReader.get());
    return true;
}

bool MGuiProfileCorvan::Write(MSAXWriter& writer) const
{
    if (!MGuiProfile::Write(writer))
        return false;
    return !m_visualisation || WriteChapter(writer, *m_visualisation);
}
