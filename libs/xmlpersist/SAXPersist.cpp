#include "xmlpersist/SAXPersist.h"

ISAXReference::~ISAXReference() = default;

void ISAXPersist::SetDefaults() {}
bool ISAXPersist::HandleTag(const std::wstring&, MSAXReader&) { return false; }
void ISAXPersist::HandleEndTag(const std::wstring&) {}
void ISAXPersist::ResolveReferences(MSAXReader&) {}
void ISAXPersist::InitAfterLoading() {}
bool ISAXPersist::Write(MSAXWriter&) const { return true; }
ISAXReference* ISAXPersist::GetReference() { return this; }
void ISAXPersist::SetID(unsigned int) {}

ISAXReference* ISAXPersistHelper::GetReference() { return nullptr; }

ISAXBlobWrite::~ISAXBlobWrite() = default;
ISAXBlobRead::~ISAXBlobRead() = default;

namespace HvnSAX {
ISAXWriter::~ISAXWriter() = default;
ISAXReader::~ISAXReader() = default;
ISAXReaderImp::~ISAXReaderImp() = default;
} // namespace HvnSAX
