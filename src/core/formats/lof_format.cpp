#include "formats/lof_format.h"

#include "platform/platform_text.h"
#include "text/texts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace trevo {
namespace {

std::string UpToZero(const char* data, std::size_t size) {
    const void* zero = std::memchr(data, 0, size);
    return std::string(data, zero ? static_cast<const char*>(zero) - data : size);
}

void PutInt64(char* out, std::int64_t value) {
    auto u = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<char>(u & 0xFF);
        u >>= 8;
    }
}

std::int64_t GetInt64(const char* in) {
    std::uint64_t u = 0;
    for (int i = 7; i >= 0; --i)
        u = (u << 8) | static_cast<unsigned char>(in[i]);
    return static_cast<std::int64_t>(u);
}

// Field offsets inside the 52-byte header.
constexpr std::size_t kMarkerAt = 0;
constexpr std::size_t kSizeAt = 4;
constexpr std::size_t kHashAt = 12;
constexpr std::size_t kNameLengthAt = 44;

// Where the record parser takes its bytes from: a bounded window of a file or of memory.
// Take answers fewer bytes than asked only when the bytes run out.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::int64_t Remaining() const = 0;
    virtual std::size_t Take(char* out, std::size_t count) = 0;
    // Whether the reader was told to stop before the bytes ran out.
    virtual bool Stopped() const { return false; }
};

class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::int64_t Remaining() const override { return static_cast<std::int64_t>(bytes_.size()); }
    std::size_t Take(char* out, std::size_t count) override {
        const std::size_t n = std::min(count, bytes_.size());
        std::memcpy(out, bytes_.data(), n);
        bytes_.remove_prefix(n);
        return n;
    }

  private:
    std::string_view bytes_;
};

// Reads the area of a file through a small buffer, so that an index of many short records
// costs a few large reads rather than two reads per record. Never reads past the area.
// keepReading is asked before each block: an index of gigabytes is read for many seconds,
// and an abort must not wait for its end.
class FileAreaSource final : public ByteSource {
  public:
    FileAreaSource(File& file, IndexArea area, const KeepReading& keepReading)
        : file_(file), keepReading_(keepReading),
          left_(std::max<std::int64_t>(0, area.end - area.start)) {
        if (left_ > 0)
            file_.Seek(area.start);
    }
    bool Stopped() const override { return stopped_; }
    std::int64_t Remaining() const override {
        return left_ + static_cast<std::int64_t>(buffered_.size() - at_);
    }
    std::size_t Take(char* out, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            if (at_ == buffered_.size() && !Refill())
                break;
            const std::size_t n = std::min(count - done, buffered_.size() - at_);
            std::memcpy(out + done, buffered_.data() + at_, n);
            at_ += n;
            done += n;
        }
        return done;
    }

  private:
    bool Refill() {
        if (left_ <= 0)
            return false;
        if (keepReading_ && !keepReading_()) {
            stopped_ = true;
            left_ = 0;
            buffered_.clear();
            at_ = 0;
            return false;
        }
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left_, kChunk));
        buffered_.resize(want);
        const std::size_t got = file_.Read(buffered_.data(), want);
        buffered_.resize(got);
        at_ = 0;
        // A file that ends before its area does ends the area too.
        left_ = got < want ? 0 : left_ - static_cast<std::int64_t>(got);
        return got > 0;
    }

    static constexpr std::int64_t kChunk = 64 * 1024;
    File& file_;
    const KeepReading& keepReading_;
    std::int64_t left_;
    std::string buffered_;
    std::size_t at_ = 0;
    bool stopped_ = false;
};

// The records of one index area, in order. A record is accepted when its marker reads
// "FILE" and dropped otherwise. Damage ends the reading and keeps what came before: a
// header cut short, a name length below 0, above what remains of the area, or above
// kMaxStoredNameBytes, or an accepted record whose size is negative or takes the
// sizes so far past a 64-bit count. The name is allocated only after its length has been
// checked against the bytes that remain, so a forged length never costs more memory than
// the area holds. A source told to stop ends the reading too, with the entries before the
// record in hand, and no damage said.
std::vector<TFileIndex> ParseRecords(ByteSource& source, bool* damaged, bool* stopped) {
    std::vector<TFileIndex> entries;
    char header[kEntryHeaderSize];
    std::int64_t totalBytes = 0; // of the entries so far, which readers add up
    // Every way out of the loop but the end of the area, or a stop, is damage.
    bool ended = false;
    const auto tell = [&] {
        if (stopped)
            *stopped = source.Stopped();
        if (damaged)
            *damaged = !ended && !source.Stopped();
        return std::move(entries);
    };
    while (source.Remaining() > 0) {
        if (source.Take(header, sizeof header) < sizeof header)
            return tell();
        TFileIndex entry;
        std::memcpy(entry.Marker.data(), header + kMarkerAt, entry.Marker.size());
        entry.FileSize = GetInt64(header + kSizeAt);
        std::memcpy(entry.Hash.data(), header + kHashAt, entry.Hash.size());
        entry.NameLength = GetInt64(header + kNameLengthAt);
        if (entry.NameLength < 0 || entry.NameLength > source.Remaining() ||
            entry.NameLength > kMaxStoredNameBytes)
            return tell();
        entry.Name.resize(static_cast<std::size_t>(entry.NameLength));
        if (source.Take(entry.Name.data(), entry.Name.size()) < entry.Name.size())
            return tell();
        if (entry.MarkerText() != "FILE")
            continue;
        // No file has a negative size, and no set holds more bytes than a 64-bit count.
        if (entry.FileSize < 0 ||
            entry.FileSize > std::numeric_limits<std::int64_t>::max() - totalBytes)
            return tell();
        totalBytes += entry.FileSize;
        entries.push_back(std::move(entry));
    }
    // The bytes ran out between records: the end of the area, unless a stop emptied it.
    ended = true;
    return tell();
}

} // namespace

std::string TFileIndex::MarkerText() const {
    return UpToZero(Marker.data(), Marker.size());
}

std::string TFileIndex::HashText() const {
    return UpToZero(Hash.data(), Hash.size());
}

std::string TFileIndex::NameText() const {
    return UpToZero(Name.data(), Name.size());
}

TFileIndex MakeEntry(const std::string& path, std::int64_t fileSize, std::string_view hashText) {
    TFileIndex entry;
    entry.FileSize = fileSize;
    // The field is always filled: a shorter text is padded with zero bytes, which readers
    // stop at.
    entry.Hash.fill('\0');
    std::memcpy(entry.Hash.data(), hashText.data(), std::min(hashText.size(), entry.Hash.size()));
    entry.Name = ExtractFileName(path);
    entry.Name.push_back('\0');
    entry.NameLength = static_cast<std::int64_t>(entry.Name.size());
    return entry;
}

std::string EncodeEntry(const TFileIndex& entry) {
    // The header carries the fields as they are and the name bytes follow as held; MakeEntry
    // and ParseRecords keep NameLength equal to the name's byte count.
    std::string out(static_cast<std::size_t>(kEntryHeaderSize), '\0');
    std::memcpy(out.data() + kMarkerAt, entry.Marker.data(), entry.Marker.size());
    PutInt64(out.data() + kSizeAt, entry.FileSize);
    std::memcpy(out.data() + kHashAt, entry.Hash.data(), entry.Hash.size());
    PutInt64(out.data() + kNameLengthAt, entry.NameLength);
    out += entry.Name;
    return out;
}

void WriteEntry(File& out, const TFileIndex& entry) {
    const std::string bytes = EncodeEntry(entry);
    out.Write(bytes.data(), bytes.size());
}

ContainerKind KindOfPath(std::string_view path) {
    const std::string ext = AsciiUpper(ExtractFileExt(path));
    if (ext == ".LOFI")
        return ContainerKind::Lofi;
    if (ext == ".LOFX")
        return ContainerKind::Lofx;
    return ContainerKind::None;
}

std::string DataFileOf(std::string_view containerPath) {
    if (KindOfPath(containerPath) == ContainerKind::Lofi)
        return std::string(containerPath.substr(0, containerPath.size() - 1));
    return std::string(containerPath);
}

std::string LofPathFor(std::string_view firstFile) {
    return std::string(firstFile) + ".lof";
}

std::string LofiPathFor(std::string_view lofPath) {
    return std::string(lofPath) + "i";
}

std::string LofxPathFor(std::string_view lofPath) {
    const std::string ext = ExtractFileExt(lofPath);
    return std::string(lofPath.substr(0, lofPath.size() - ext.size())) + ".lofx";
}

namespace {

// The LOFi and LOFx of the set that setPath names; empty texts for a path of another kind.
std::pair<std::string, std::string> SetNames(const std::string& setPath) {
    switch (KindOfPath(setPath)) {
    case ContainerKind::Lofi: {
        const std::string lof = DataFileOf(setPath);
        return {setPath, LofxPathFor(lof)};
    }
    case ContainerKind::Lofx: {
        const char last = setPath.back() == 'X' ? 'I' : 'i';
        return {setPath.substr(0, setPath.size() - 1) + last, setPath};
    }
    case ContainerKind::None:
        break;
    }
    return {};
}

} // namespace

void RecoverInterruptedJoin(const std::string& setPath) {
    const auto [lofi, lofx] = SetNames(setPath);
    if (lofi.empty())
        return;
    // A LOFx commit first: until its LOFx is in place it holds the pair it replaces.
    RecoverInterruptedCommit(lofx);
    RecoverInterruptedCommit(lofi);
}

void RecoverInterruptedJoin(const std::string& setPath, const FolderLock& held) {
    const auto [lofi, lofx] = SetNames(setPath);
    if (lofi.empty())
        return;
    RecoverInterruptedCommit(lofx, held);
    RecoverInterruptedCommit(lofi, held);
}

IndexArea LocateIndex(File& container, ContainerKind kind) {
    const std::int64_t size = container.Size();
    if (kind != ContainerKind::Lofx)
        return {0, size, false};
    if (size < kTrailerSize)
        return {0, 0, true};
    const std::int64_t end = size - kTrailerSize;
    char trailer[kTrailerSize];
    container.Seek(end);
    if (container.Read(trailer, sizeof trailer) < sizeof trailer) {
        // The file shrank between the size query and the read.
        ThrowFileError(container.Path(), EINVAL);
    }
    const std::int64_t length = GetInt64(trailer);
    // A length that puts the index inside the trailer or before the start of the file.
    if (length < 0 || length > end)
        return {end, end, true};
    return {end - length, end, false};
}

std::vector<TFileIndex> ReadIndex(File& in, IndexArea area, const KeepReading& keepReading,
                                  bool* damaged, bool* stopped) {
    if (area.damaged) {
        if (damaged)
            *damaged = true;
        if (stopped)
            *stopped = false;
        return {};
    }
    FileAreaSource source(in, area, keepReading);
    return ParseRecords(source, damaged, stopped);
}

std::vector<TFileIndex> ReadIndexBytes(std::string_view bytes, bool* damaged) {
    MemorySource source(bytes);
    return ParseRecords(source, damaged, nullptr);
}

} // namespace trevo
