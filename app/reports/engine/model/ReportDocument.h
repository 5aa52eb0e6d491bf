#pragma once
// The report documents the engine works on, and the tag elements that carry one tag between
// such a document and the parser chain.
#include <cstdint>
#include <string>

#include "reports/engine/template/DocGenParser.h"

namespace reports {

class IDocGenReport {
public:
    virtual ~IDocGenReport() = default;
    virtual bool FindFirstTag() = 0;
    virtual bool FindNextTag() = 0;
    // The current tag without its two leading and two trailing characters, trimmed.
    virtual std::wstring GetTagText() = 0;
    virtual void GetPictureSize(int32_t& width, int32_t& height) = 0;
    virtual bool ProcessLoop(const std::wstring& section) = 0;
    virtual bool ProcessCondition(const std::wstring& section) = 0;
    virtual void ReplaceWithText(const std::wstring& text) = 0;
    // Replaces the current tag or shape by the picture and deletes the file.
    virtual void ReplaceWithPicture(const std::wstring& path) = 0;
};

class IDocGenReportWithShapes : public IDocGenReport {
public:
    virtual void SetShapeName(const std::wstring& text) = 0;
    virtual std::wstring GetShapeName() = 0;
    virtual void SetShapeLongText(const std::wstring& text) = 0;
    virtual std::wstring GetShapeText() = 0;
};

// A tag of a report document; made on the stack for one walk over the tags.
class MTagElementIO : public ITagElementIO {
public:
    explicit MTagElementIO(IDocGenReport& document) : m_document(document) {}
    std::wstring GetTagText() override;
    void GetPictureSize(int32_t& width, int32_t& height) override { m_document.GetPictureSize(width, height); }
    void ReplaceWithText(const std::wstring& text) override { m_document.ReplaceWithText(text); }
    void ReplaceWithPicture(const std::wstring& path) override { m_document.ReplaceWithPicture(path); }
    bool BeginLoop(const std::wstring& section) override { return m_document.ProcessLoop(section); }
    bool BeginCondition(const std::wstring& section) override { return m_document.ProcessCondition(section); }

protected:
    IDocGenReport& m_document;
};

// A shape that acts as a tag: its name followed by its extra text. Shapes named "View1:Top"
// and "View2:Top" both give "View:Top", so several pictures of one view can stand in a
// document whose shape names must differ.
class MShapeTagElementIO : public MTagElementIO {
public:
    explicit MShapeTagElementIO(IDocGenReportWithShapes& document) : MTagElementIO(document), m_shapes(document) {}
    std::wstring GetTagText() override;
    // Texts longer than 32 characters go to the shape's long text, shorter ones to its name.
    void ReplaceWithText(const std::wstring& text) override;

private:
    IDocGenReportWithShapes& m_shapes;
};

} // namespace reports
