#pragma once
// What every reader implementation shares: the handler stack, the owned helpers and the
// element dispatch over the expat layer's deferred delivery.
#include <deque>
#include <string>
#include <vector>

#include "xmlpersist/FileIOExport.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/xml/MXMLExpat.h"
#include "xmlpersist/SAXPersist.h"

namespace HvnSAX {

class HVN_FILEIO_API MSAXReaderImpBase : public MXMLExpat, public ISAXReaderImp {
public:
    MSAXReaderImpBase(MSAXReader* reader, ReaderReferenceTable* references);
    ~MSAXReaderImpBase() override;

    void InitHelpersAfterLoading() override;
    void PushTagHandler(ISAXPersist* handler) override;
    void PushTagHandlerHelper(ISAXPersistHelper* helper) override;
    const std::wstring& GetCharacterData() override;
    std::wstring ReadAttribute(const std::wstring& name) override;
    std::wstring GetParentTag(int level) override;
    unsigned int GetNumParentTags() override;

protected:
    bool _HandleTag(const std::wstring& tag) override;
    void _HandleEndTag(const std::wstring& tag) override;
    // Passes each parsed block on to the reader's progress hook.
    void _OnChunkParsed() override;

    // Clears the handler stack, deletes the helpers, pushes the root, resets references.
    void _StartParse(ISAXPersist* root);
    void _ResolveReferences();
    void _DeleteHelpers();

    MSAXReader* m_reader;
    ReaderReferenceTable* m_references;
    std::deque<ISAXPersist*> m_handlers;
    std::vector<ISAXPersistHelper*> m_helpers;
};

} // namespace HvnSAX
