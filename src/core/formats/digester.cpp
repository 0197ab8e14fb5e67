/*
 * Maps a digest kind to a new Digester, which the caller owns.
 */
#include "formats/digester.h"

#include "formats/md5.h"

namespace trevo {

std::unique_ptr<Digester> MakeDigester(DigestKind kind) {
    switch (kind) {
    case DigestKind::Md5:
        break;
    }
    return std::make_unique<Md5>();
}

} // namespace trevo
