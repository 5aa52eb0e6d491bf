#pragma once
// "Build": the data set written as a project-model file and handed to the data set's print
// queue as a print job of the server, submitted on a worker while the interface keeps
// dispatching.
#include <string>

namespace CorvanCore {
class DataSet;
}

namespace printqueue {

class PrintQueueModule;

struct PrintProject {
    std::wstring folder; // the project's folder
    std::wstring title;  // the project's title
};

// Throws CorvanException ("No such print queue." for a data set without a printer) or
// _com_error from the server. The file stays for the queue to read until the client closes,
// and is removed at once when the job could not be submitted.
void SubmitPlatform(PrintQueueModule& module, CorvanCore::DataSet& set, const PrintProject& project);

} // namespace printqueue
