#pragma once
// The program's GUI profile object: what a ".uip" profile says about the product and
// application that wrote it, with the program's own additions. The main frame makes one
// with the application's information; the command registrar makes one for each profile it
// reads and merges. Its file also carries the visualisation preferences: a "Visualisation"
// element is read into the live chapter, and writing adds the chapter with all its child
// chapters but, below those, only chapters named "Renderer".
#include <memory>

#include "ui/guiframework/MGuiProfile.h"

class CCmdTarget;
class CPreferenceChapter;
class CorvanSAXPreference;

// What the program may attach to its profile object; deleted with it.
class IGuiProfileAttachment {
public:
    virtual ~IGuiProfileAttachment() = default;
};

class MGuiProfileCorvan : public MGuiProfile {
public:
    // commandSet: the main frame's command-set object the profile serves; not owned.
    MGuiProfileCorvan(const MSAXProductInfo& product, const MSAXApplicationInfo& application, CCmdTarget* commandSet);
    // visualisation: the preference root's chapter (may be null); not owned.
    MGuiProfileCorvan(const MSAXProductInfo& product, const MSAXApplicationInfo& application,
                      CPreferenceChapter* visualisation);
    // Deletes the attachment when one was given, and the chapter reader.
    ~MGuiProfileCorvan() override;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    CPreferenceChapter* GetVisualisationChapter() const { return m_visualisation; }

    // Takes ownership; a previous attachment is deleted.
    void SetAttachment(IGuiProfileAttachment* attachment);
    IGuiProfileAttachment* GetAttachment() const { return m_attachment; }
    CCmdTarget* GetCommandSet() const { return m_commandSet; }

private:
    IGuiProfileAttachment* m_attachment = nullptr;
    CCmdTarget* m_commandSet = nullptr;
    CPreferenceChapter* m_visualisation = nullptr;
    std::unique_ptr<CorvanSAXPreference> m_chapterReader;
};
