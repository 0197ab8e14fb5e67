// The least a program can spend creating many empty files: N files "[k]empty.bin" in FOLDER,
// each created exclusively and closed, nothing else. What extracting a set of that many
// empty entries costs at the least on this file system.
//   create_floor FOLDER N
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: create_floor FOLDER N\n");
        return 2;
    }
    const std::string folder = argv[1];
    const long count = std::strtol(argv[2], nullptr, 10);
    for (long k = 1; k <= count; ++k) {
        const std::string name = folder + "/[" + std::to_string(k) + "]empty.bin";
        const int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0 || ::close(fd) != 0) {
            std::perror(name.c_str());
            return 1;
        }
    }
    return 0;
}
