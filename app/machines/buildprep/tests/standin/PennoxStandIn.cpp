// A stand-in for the machine vendor's communicator, scripted through its environment: it
// records its arguments (one a line) in PENNOX_STANDIN_LOG, copies PENNOX_STANDIN_OUTPUT to
// the file named by its last argument, and ends with PENNOX_STANDIN_EXIT (0 when unset).
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv)
{
    if (const char* log = std::getenv("PENNOX_STANDIN_LOG")) {
        std::ofstream out(log, std::ios::app);
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\n';
        out << "--\n";
    }
    if (const char* source = std::getenv("PENNOX_STANDIN_OUTPUT"); source && argc > 1) {
        std::ifstream in(source, std::ios::binary);
        std::ofstream out(argv[argc - 1], std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
    }
    const char* code = std::getenv("PENNOX_STANDIN_EXIT");
    return code ? std::atoi(code) : 0;
}
