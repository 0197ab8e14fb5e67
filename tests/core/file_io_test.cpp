// Files at the edge of the file system: reading opens only regular files (a FIFO, a device or
// a socket is refused at once, never waited on or read), creating never writes through a
// link or into a special file, whole-file reads have a limit, and a file's stamp tells a
// file that was written.
#include "platform/file_io.h"
#include "platform/platform_text.h"

#include "ext4_mount.h"
#include "file_faults.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace trevo::test {
namespace {

TEST(FileCreate, OnAFolderFails) {
    TempDir dir;
    std::filesystem::create_directory(ToPath(dir.Path("log")));
    try {
        File file(dir.Path("log"), File::Mode::Create);
        FAIL() << "a folder opened for writing";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Code(), EISDIR);
    }
    EXPECT_TRUE(IsDirectory(dir.Path("log")));
}

TEST(ReadWholeFile, RefusesMoreThanItsLimit) {
    TempDir dir;
    const std::string path = dir.Write("big", std::string(100, 'x'));
    EXPECT_EQ(ReadWholeFile(path, 100).size(), 100u);
    EXPECT_THROW(ReadWholeFile(path, 99), FileError);
}

// Copies from offsets of one open file leave each other alone: two threads copy the two
// halves at once, by the kernel where it copies and through the buffer where a fault hook
// must see every read; a copy past the end stops there.
TEST(CopyBytesAt, TwoThreadsCopyFromOneOpenFile) {
    TempDir dir;
    std::string bytes(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7919) >> 3);
    const std::string path = dir.Write("in", bytes);
    const std::int64_t half = static_cast<std::int64_t>(bytes.size() / 2);
    for (const bool hooked : {false, true}) {
        SCOPED_TRACE(hooked ? "through the buffer" : "by the kernel");
        std::unique_ptr<ScopedFaultHook> hook;
        if (hooked)
            hook = std::make_unique<ScopedFaultHook>(
                [](FileOperation, const std::string&, std::int64_t) { return 0; });
        File in(path, File::Mode::Read);
        File a(dir.Path("a"), File::Mode::Create);
        File b(dir.Path("b"), File::Mode::Create);
        std::int64_t copiedA = 0, copiedB = 0;
        std::thread first([&] {
            std::vector<char> buffer(64 * 1024);
            copiedA = CopyBytesAt(in, 0, a, half, buffer, [](std::int64_t) { return true; });
        });
        std::thread second([&] {
            std::vector<char> buffer(64 * 1024);
            // Asked for more than is left: the end of the file ends the copy.
            copiedB =
                CopyBytesAt(in, half, b, half + 1000, buffer, [](std::int64_t) { return true; });
        });
        first.join();
        second.join();
        a.Close();
        b.Close();
        EXPECT_EQ(copiedA, half);
        EXPECT_EQ(copiedB, static_cast<std::int64_t>(bytes.size()) - half);
        EXPECT_EQ(ReadWholeFile(dir.Path("a")), bytes.substr(0, bytes.size() / 2));
        EXPECT_EQ(ReadWholeFile(dir.Path("b")), bytes.substr(bytes.size() / 2));
        char last[10];
        EXPECT_EQ(in.ReadAt(last, sizeof last, static_cast<std::int64_t>(bytes.size()) - 4), 4u);
        EXPECT_EQ(std::string(last, 4), bytes.substr(bytes.size() - 4));
    }
}

#ifdef __linux__
// Large copies set disk room aside ahead of their writes where the file system does that
// cheaply (ext4). The file must hold exactly the bytes copied and no more room than they take:
// a copy that ends early (a shorter input, a stop) gives back what it did not fill, and one
// that meets a full disk fails as any write does and keeps no room beyond its bytes.
constexpr std::int64_t kMiB = 1024 * 1024;

struct ReservedCopy {
    const char* label;
    std::int64_t inputBytes;
    std::int64_t count;
    std::int64_t stopAfter; // the copy is stopped once this much is done; 0: never
    std::int64_t copied;
};

class ReservedCopyTest : public ::testing::TestWithParam<ReservedCopy> {
  protected:
    void SetUp() override {
        disk_ = std::make_unique<Ext4Mount>(dir_.Path("disk"), 24);
        if (!disk_->Mounted())
            GTEST_SKIP() << disk_->Error();
    }
    // The room the file takes on the disk.
    static std::int64_t Room(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return static_cast<std::int64_t>(st.st_blocks) * 512;
    }
    // The most that bytes may take: whole pages, and a few blocks of the file system's own
    // bookkeeping (the extents of a file written in pieces); room set aside and not given
    // back would be megabytes.
    static std::int64_t MostRoomFor(std::int64_t bytes) {
        return (bytes + 4095) / 4096 * 4096 + 64 * 1024;
    }

    TempDir dir_;
    std::unique_ptr<Ext4Mount> disk_;
};

TEST_P(ReservedCopyTest, HoldsTheBytesCopiedAndNoMoreRoom) {
    const ReservedCopy& c = GetParam();
    const std::string bytes = PatternBytes(static_cast<std::size_t>(c.inputBytes));
    const std::string out = dir_.Path("disk") + "/out";
    File in(dir_.Write("in", bytes), File::Mode::Read);
    File file(out, File::Mode::Create);
    std::vector<char> buffer(kCopyBlockSize);
    const std::int64_t copied = CopyBytes(in, file, c.count, buffer, [&](std::int64_t done) {
        return c.stopAfter == 0 || done < c.stopAfter;
    });
    file.Close();
    EXPECT_EQ(copied, c.copied);
    EXPECT_EQ(ReadWholeFile(out), bytes.substr(0, static_cast<std::size_t>(c.copied)));
    EXPECT_LE(Room(out), MostRoomFor(c.copied));
}

// clang-format off
const ReservedCopy kReservedCopies[] = {
    {"Whole",      6 * kMiB,     6 * kMiB, 0,        6 * kMiB},
    {"ShortInput", 3 * kMiB + 5, 6 * kMiB, 0,        3 * kMiB + 5},
    {"Stopped",    6 * kMiB,     6 * kMiB, 2 * kMiB, 2 * kMiB},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Copies, ReservedCopyTest, ::testing::ValuesIn(kReservedCopies),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ReservedCopyTest, FullDiskFailsTheCopyAndKeepsNoRoomBeyondItsBytes) {
    const std::int64_t free = disk_->FreeBytes();
    const std::string out = dir_.Path("disk") + "/out";
    const std::string bytes = PatternBytes(static_cast<std::size_t>(free + 4 * kMiB));
    File in(dir_.Write("in", bytes), File::Mode::Read);
    File file(out, File::Mode::Create);
    std::vector<char> buffer(kCopyBlockSize);
    try {
        CopyBytes(in, file, static_cast<std::int64_t>(bytes.size()), buffer,
                  [](std::int64_t) { return true; });
        file.Close();
        FAIL() << "more bytes than the disk holds were copied";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Code(), ENOSPC) << error.what();
    }
    file.CloseQuietly();
    EXPECT_LE(Room(out), MostRoomFor(FileSizeOf(out)));
    std::filesystem::remove(ToPath(out));
    EXPECT_EQ(disk_->FreeBytes(), free);
}
#endif

TEST(FileStamp, ChangesWhenTheFileIsWrittenAndOnlyThen) {
    TempDir dir;
    const std::string path = dir.Write("f", "abc");
    File file(path, File::Mode::Read);
    const FileStamp before = file.Stamp();
    EXPECT_EQ(before.size, 3);
    EXPECT_EQ(file.Stamp(), before);
    {
        File same(path, File::Mode::Read);
        EXPECT_EQ(same.Stamp(), before);
    }
    WriteAll(path, "abcd");
    EXPECT_NE(file.Stamp(), before);
}

#ifndef _WIN32

// Something at a name that is no regular file, made in a folder.
enum class Special { Fifo, DeviceLink, Socket, LinkToFile, DanglingLink };

std::string MakeSpecial(TempDir& dir, const std::string& name, Special kind) {
    const std::string path = dir.Path(name);
    switch (kind) {
    case Special::Fifo:
        EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
        break;
    case Special::DeviceLink:
        std::filesystem::create_symlink("/dev/zero", path);
        break;
    case Special::Socket: {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(s);
        break;
    }
    case Special::LinkToFile:
        dir.Write("victim", "precious");
        std::filesystem::create_symlink(dir.Path("victim"), path);
        break;
    case Special::DanglingLink:
        std::filesystem::create_symlink(dir.Path("nowhere"), path);
        break;
    }
    return path;
}

class SpecialName : public ::testing::TestWithParam<Special> {};

TEST_P(SpecialName, IsReplacedByANewFileWhenCreatedAndNeverWrittenThrough) {
    TempDir dir;
    const std::string path = MakeSpecial(dir, "Extraction.log", GetParam());
    File file(path, File::Mode::Create);
    file.Write("log", 3);
    file.Close();
    EXPECT_EQ(ReadAll(path), "log");
    EXPECT_FALSE(std::filesystem::is_symlink(ToPath(path)));
    EXPECT_TRUE(FileExists(path));
    if (GetParam() == Special::LinkToFile) {
        EXPECT_EQ(ReadAll(dir.Path("victim")), "precious");
    }
    EXPECT_FALSE(PathExists(dir.Path("nowhere")));
    EXPECT_TRUE(TemporariesIn(dir.Folder()).empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialName,
                         ::testing::Values(Special::Fifo, Special::DeviceLink, Special::Socket,
                                           Special::LinkToFile, Special::DanglingLink));

class SpecialInput : public ::testing::TestWithParam<Special> {};

TEST_P(SpecialInput, IsRefusedForReadingAtOnce) {
    TempDir dir;
    const std::string path = MakeSpecial(dir, "input", GetParam());
    try {
        File file(path, File::Mode::Read);
        FAIL() << "opened for reading";
    } catch (const FileError& error) {
        EXPECT_TRUE(error.IsNotRegularFile()) << error.what();
        EXPECT_EQ(error.Path(), path);
    }
    EXPECT_THROW(ReadWholeFile(path), FileError);
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(FileSizeOf(path), -1);
    EXPECT_TRUE(IsSpecialFile(path));
    EXPECT_TRUE(PathExists(path));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialInput,
                         ::testing::Values(Special::Fifo, Special::DeviceLink, Special::Socket));

#endif

// A regular file at the name: one of a single name is emptied in place (the same file, its
// permissions as they were); one with other names too (a hard link) is never written
// through: a new file takes the name, with the old one's permissions, and the other names
// keep their bytes.
struct RewriteCase {
    const char* label;
    bool otherName;
    unsigned mode; // permission bits of the file at the name (POSIX systems)
};

void PrintTo(const RewriteCase& c, std::ostream* os) {
    *os << c.label;
}

class FileRewrite : public ::testing::TestWithParam<RewriteCase> {};

std::uint64_t FileNumberOf(const std::string& path) {
    File file(path, File::Mode::Read);
    return file.StampAtOpen().file;
}

TEST_P(FileRewrite, EmptiesAFileOfOneNameAndReplacesAHardLink) {
    const RewriteCase& c = GetParam();
    TempDir dir;
    const std::string earlier = "an earlier job's lines";
    const std::string path = dir.Write("Split.log", earlier);
    const std::string other = dir.Path("notes.txt");
    if (c.otherName) {
        std::error_code ec;
        std::filesystem::create_hard_link(ToPath(path), ToPath(other), ec);
        if (ec)
            GTEST_SKIP() << "no hard links here: " << ec.message();
    }
#ifndef _WIN32
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
#endif
    const std::uint64_t before = FileNumberOf(path);

    File file(path, File::Mode::Create);
    file.Write("new", 3);
    file.Close();

    EXPECT_EQ(ReadAll(path), "new");
    EXPECT_EQ(FileNumberOf(path) == before, !c.otherName) << "replaced, or emptied in place";
    if (c.otherName) {
        EXPECT_EQ(ReadAll(other), earlier) << "written through the hard link";
    }
#ifndef _WIN32
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_nlink, 1u);
#endif
    EXPECT_TRUE(TemporariesIn(dir.Folder()).empty());
}

// clang-format off
const RewriteCase kRewrites[] = {
    {"OneName",                 false, 0644},
    {"OneNameKeptPrivate",      false, 0600},
    {"HardLink",                true,  0600},
    {"HardLinkReadableByGroup", true,  0640},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Names, FileRewrite, ::testing::ValuesIn(kRewrites),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace trevo::test
