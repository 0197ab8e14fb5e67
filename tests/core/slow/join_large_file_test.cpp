// Joining a file beyond 4 GiB: its entry states the full 64-bit size and all of its bytes
// land in the LOF (or the LOFx data area) between its neighbours. The big input is sparse,
// so it costs no disk space; the joined copy does, and is deleted at the end.
#include "join/join_engine.h"

#include "lof_fixtures.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "recording_job_control.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace trevo::test {
namespace {

constexpr std::int64_t kGiB = 1024LL * 1024 * 1024;
constexpr std::int64_t kBigSize = 5 * kGiB;

// count bytes of the file at path from offset.
std::string ReadAt(const std::string& path, std::int64_t offset, std::size_t count) {
    File in(path, File::Mode::Read);
    in.Seek(offset);
    std::string bytes(count, '\0');
    bytes.resize(in.Read(bytes.data(), count));
    return bytes;
}

TEST(JoinLargeFileTest, FileBeyondFourGiBIsJoinedWhole) {
    TempDir dir;
    const auto space = std::filesystem::space(ToPath(dir.Folder()));
    if (space.available < static_cast<std::uintmax_t>(12 * kGiB))
        GTEST_SKIP() << "needs 12 GiB free in the temporary folder for a 5 GiB join, has "
                     << space.available / kGiB << " GiB";

    const std::string a = dir.Write("a.txt", "abc");
    const std::string big = dir.Path("big.bin");
    WriteAll(big, "");
    std::filesystem::resize_file(ToPath(big), static_cast<std::uintmax_t>(kBigSize));
    const std::string c = dir.Write("c.txt", "tail");

    // The index written independently: the big file's entry declares its 64-bit size.
    const LofSet expected =
        BuildLofSet({Unhashed("a.txt", "abc"), Unhashed("big.bin", "").WithDeclaredSize(kBigSize),
                     Unhashed("c.txt", "tail")});
    const std::int64_t dataSize = 3 + kBigSize + 4;

    for (const bool lofx : {false, true}) {
        SCOPED_TRACE(lofx ? "LOFx" : "LOF+LOFi");
        JoinRequest request;
        request.Paths = {a, big, c};
        request.Hashing = false;
        request.MakeLOFx = lofx;
        RecordingJobControl jc;
        JoinFiles(request, jc.JoinSlot());
        EXPECT_EQ(jc.status, "Join done");

        // The current-file bar's range for the big file is its size in 2048-byte blocks.
        const auto& maxima = jc.barMaxima[RecordingJobControl::BarIndex(Bar::CurrentFile)];
        EXPECT_NE(
            std::find(maxima.begin(), maxima.end(), static_cast<std::int32_t>(kBigSize / 2048)),
            maxima.end());

        const std::string data = lofx ? a + ".lofx" : a + ".lof";
        if (lofx) {
            const std::int64_t indexSize = static_cast<std::int64_t>(expected.index.size());
            ASSERT_EQ(FileSizeOf(data), dataSize + indexSize + 8);
            EXPECT_EQ(ReadAt(data, dataSize, expected.index.size() + 8),
                      expected.index + TrailerBytes(indexSize));
            EXPECT_FALSE(FileExists(a + ".lof"));
            EXPECT_FALSE(FileExists(a + ".lofi"));
        } else {
            ASSERT_EQ(FileSizeOf(data), dataSize);
            EXPECT_EQ(ReadAll(a + ".lofi"), expected.index);
        }
        // The neighbours sit right before and after the 5 GiB of zeros.
        EXPECT_EQ(ReadAt(data, 0, 3), "abc");
        EXPECT_EQ(ReadAt(data, 3, 16), std::string(16, '\0'));
        EXPECT_EQ(ReadAt(data, 3 + 4 * kGiB - 8, 16), std::string(16, '\0'));
        EXPECT_EQ(ReadAt(data, 3 + kBigSize - 4, 4), std::string(4, '\0'));
        EXPECT_EQ(ReadAt(data, 3 + kBigSize, 4), "tail");

        for (const char* suffix : {".lof", ".lofi", ".lofx"})
            DeleteFileQuietly(a + suffix);
    }
}

} // namespace
} // namespace trevo::test
