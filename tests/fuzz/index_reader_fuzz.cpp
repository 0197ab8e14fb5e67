// libFuzzer target for the index reader. The input is taken three ways: as the index area
// alone (bytes in memory), as a LOFi file and as a LOFx file (its last 8 bytes the trailer).
// The reader must end, never read outside the area, never allocate more than the area holds
// (the fuzz script caps single allocations), and agree between the memory and file paths.
#include "formats/lof_format.h"
#include "platform/file_io.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using trevo::TFileIndex;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "index_reader_fuzz: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok)
        Fail(what);
}

bool SameEntries(const std::vector<TFileIndex>& a, const std::vector<TFileIndex>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (trevo::EncodeEntry(a[i]) != trevo::EncodeEntry(b[i]))
            return false;
    return true;
}

// Checks that hold for any area: accepted entries carry the marker, each fits in the area,
// and together they are no longer than the area; encoding them again reads back the same.
void CheckEntries(const std::vector<TFileIndex>& entries, std::string_view area) {
    std::int64_t used = 0;
    for (const TFileIndex& e : entries) {
        Check(e.MarkerText() == "FILE", "an entry without the FILE marker");
        Check(e.NameLength >= 0 && e.NameLength == static_cast<std::int64_t>(e.Name.size()),
              "name length differs from the name read");
        Check(e.HashText().size() <= 32, "hash text longer than its field");
        used += trevo::kEntryHeaderSize + e.NameLength;
    }
    Check(used <= static_cast<std::int64_t>(area.size()), "entries longer than the area");
    std::string again;
    for (const TFileIndex& e : entries)
        again += trevo::EncodeEntry(e);
    Check(SameEntries(trevo::ReadIndexBytes(again), entries), "entries do not read back");
}

// One in-memory file that the reader opens by path, reused for every input.
class MemoryFile {
  public:
    MemoryFile() {
        fd_ = memfd_create("index_reader_fuzz", 0);
        if (fd_ < 0)
            Fail("memfd_create failed");
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    const std::string& Fill(std::string_view bytes) {
        if (ftruncate(fd_, 0) != 0 ||
            pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
            Fail("cannot fill the memory file");
        return path_;
    }

  private:
    int fd_ = -1;
    std::string path_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile memoryFile;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The bytes as an index area in memory.
    const auto fromMemory = trevo::ReadIndexBytes(bytes);
    CheckEntries(fromMemory, bytes);

    const std::string& path = memoryFile.Fill(bytes);

    // The bytes as a LOFi: the whole file is the area; the file path must agree.
    {
        trevo::File in(path, trevo::File::Mode::Read);
        const trevo::IndexArea area = trevo::LocateIndex(in, trevo::ContainerKind::Lofi);
        Check(area.start == 0 && area.end == static_cast<std::int64_t>(size), "LOFi area");
        int blocks = 0;
        const auto fromFile = trevo::ReadIndex(in, area, [&] { return ++blocks > 0; });
        Check(SameEntries(fromFile, fromMemory), "LOFi file and memory readers differ");
        Check(blocks > 0 || size == 0, "no block was asked for");
        // Told to stop before its first block (an abort), the reader gives no entry and
        // calls it no damage.
        bool damaged = true, stopped = false;
        const auto none = trevo::ReadIndex(
            in, area, [] { return false; }, &damaged, &stopped);
        Check(none.empty(), "entries read after a stop");
        Check(stopped == (size > 0) && !damaged, "a stop before the first block misreported");
    }

    // The bytes as a LOFx: the area lies before the trailer, or it is empty and damaged (a
    // file shorter than a trailer, a negative length, an index before the file's start).
    {
        trevo::File in(path, trevo::File::Mode::Read);
        const trevo::IndexArea area = trevo::LocateIndex(in, trevo::ContainerKind::Lofx);
        if (area.damaged) {
            Check(area.start == area.end, "a damaged LOFx area is not empty");
            bool damaged = false;
            Check(trevo::ReadIndex(in, area, {}, &damaged).empty() && damaged,
                  "a damaged LOFx area gave entries");
            return 0;
        }
        Check(size >= 8, "a LOFx under 8 bytes was accepted");
        const auto end = static_cast<std::int64_t>(size) - 8;
        Check(area.end == end && area.start >= 0 && area.start <= area.end, "LOFx area");
        const auto fromFile = trevo::ReadIndex(in, area);
        const std::string_view areaBytes = bytes.substr(static_cast<std::size_t>(area.start),
                                                        static_cast<std::size_t>(end - area.start));
        CheckEntries(fromFile, areaBytes);
        Check(SameEntries(fromFile, trevo::ReadIndexBytes(areaBytes)),
              "LOFx file and memory readers differ");
    }
    return 0;
}
