#pragma once
// Reading references of project files: an element whose text is the number of an object
// that an "id" element names somewhere in the file. The number is read while parsing; the
// handler that holds it is told ResolveReferences once the whole file has been read.
#include <cstdint>

class ISAXPersist;
class ISAXReference;
class MSAXReader;

// The current element's text as an unsigned 32-bit number into `target`, and `handler`
// registered for resolution. False, nothing changed and nothing registered, when the text
// is empty or is not a decimal number that fits (white space around it is allowed).
bool ReadReferenceID(uint32_t& target, ISAXPersist* handler, MSAXReader& reader);

// The object the reader's identifier map names for `number`; null when none does.
ISAXReference* FindReference(MSAXReader& reader, uint32_t number);

// The named object when it is a T; null when the number names nothing or something else.
template <class T>
T* ResolveReferenceAs(MSAXReader& reader, uint32_t number)
{
    return dynamic_cast<T*>(FindReference(reader, number));
}
