// A stand-in for the host in the installer's tests: it reports which install it belongs to
// (data/build.txt beside it), its current folder and its arguments, one line joined by "|", on
// standard output and, when FAKE_HOST_MARK names a file, into that file (written aside and
// renamed, so a reader never sees half a line). Ends with status 7, which a launcher passes on.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char *argv[])
{
    namespace fs = std::filesystem;
    std::ifstream in(fs::path(argv[0]).parent_path() / "data" / "build.txt", std::ios::binary);
    std::string line(std::istreambuf_iterator<char>(in), {});
    line += "|" + fs::current_path().generic_string();
    for (int i = 1; i < argc; ++i) {
        line += "|";
        line += argv[i];
    }
    std::printf("%s\n", line.c_str());
    if (const char *mark = std::getenv("FAKE_HOST_MARK")) {
        const std::string part = std::string(mark) + ".part";
        std::ofstream(part, std::ios::binary) << line;
        fs::rename(part, mark);
    }
    return 7;
}
