// Writes the shared-mime-info package of the LOFi and LOFx types into the file it is given:
//   trevo_write_mime_package OUTPUT.xml
// Run at build time, so the package installed for the whole system is the very text that
// the Settings page's association box writes for one user (TrevoMimePackage).
#include "desktop/freedesktop_entries.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.xml\n", argv[0]);
        return 2;
    }
    const std::string text = trevo::TrevoMimePackage();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
