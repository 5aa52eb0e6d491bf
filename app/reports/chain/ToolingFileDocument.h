#pragma once
// A report made from a tooling exchange file rather than the open project: the document
// holds its own database and quotation data, loaded from the file; nothing of it is shown
// in the views.
#include <string>

#include "document/tooling/ToolingFiles.h"
#include "model/scene/database/Database.h"

class MFileTagged;

namespace reports {

class MDocGenCorvanDoc {
public:
    MDocGenCorvanDoc() = default;
    MDocGenCorvanDoc(const MDocGenCorvanDoc&) = delete;
    MDocGenCorvanDoc& operator=(const MDocGenCorvanDoc&) = delete;

    MPricoraData& GetQuotation() { return m_quotation; }
    CorvanCore::Database& GetDatabase() { return m_database; }

private:
    // Declared first: the database with the quoted part goes before the data that points at it.
    MPricoraData m_quotation;
    CorvanCore::Database m_database;
};

// Reads the quotation ("PEFILE", else "TSFILE") and the quoted part of the same kind into
// the document, then closes the file. False, with an error box, when the file holds no
// quotation; a quotation the reader cannot take shows the reader's error and still counts
// as loaded.
bool LoadToolingFile(const std::wstring& fileName, MDocGenCorvanDoc& document, MFileTagged& file);

} // namespace reports
