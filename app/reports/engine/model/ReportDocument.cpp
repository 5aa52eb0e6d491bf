#include "reports/engine/model/ReportDocument.h"

#include "common/progress/IStatusCallback.h"

namespace reports {

std::wstring MTagElementIO::GetTagText()
{
    std::wstring text = m_document.GetTagText();
    IStatusCallback::STATUS(L"Processing tag: %s", text.c_str());
    return text;
}

std::wstring MShapeTagElementIO::GetTagText()
{
    std::wstring text = m_shapes.GetShapeName() + m_shapes.GetShapeText();
    IStatusCallback::STATUS(L"Processing shape: %s", text.c_str());
    if (!tags::StartsWithNoCase(text, L"View"))
        return text;
    const std::wstring prefix = text.substr(0, text.find(L':'));
    if (prefix == L"View")
        return text;
    std::wstring out;
    for (size_t at = 0;;) {
        const size_t found = text.find(prefix, at);
        if (found == std::wstring::npos) {
            out.append(text, at, std::wstring::npos);
            return out;
        }
        out.append(text, at, found - at).append(L"View");
        at = found + prefix.size();
    }
}

void MShapeTagElementIO::ReplaceWithText(const std::wstring& text)
{
    if (text.size() > 32)
        m_shapes.SetShapeLongText(text);
    else
        m_shapes.SetShapeName(text);
}

} // namespace reports
