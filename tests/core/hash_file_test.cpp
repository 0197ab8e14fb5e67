// HashFile: digests of files of every block-boundary size, files that cannot be opened, an
// abort that waits for the digest, a read error that ends the wait, and many small files.
#include "recording_job_control.h"
#include "temp_dir.h"

#include "formats/hash_file.h"
#include "formats/md5.h"
#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace trevo::test {
namespace {

constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * 1024;

// A latch the test opens; the worker's first read waits for it, so the test knows the
// worker is still busy when it acts.
class Gate {
  public:
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

// What the worker did with its input, seen from the test's thread.
struct Probe {
    std::atomic<std::int64_t> bytes{0};
    std::atomic<bool> reachedEnd{false};
    std::atomic<bool> released{false};
};

// Reads the real file, optionally waiting at a gate first and failing once a number of
// bytes has been read, as a failing disk would.
class ProbeInput final : public HashInput {
  public:
    ProbeInput(std::unique_ptr<HashInput> inner, std::string path, Probe& probe, Gate* gate,
               std::int64_t failAfter)
        : inner_(std::move(inner)), path_(std::move(path)), probe_(probe), gate_(gate),
          failAfter_(failAfter) {}
    ~ProbeInput() override { probe_.released = true; }

    std::size_t Read(void* buffer, std::size_t count) override {
        if (gate_) {
            gate_->Wait();
            gate_ = nullptr;
        }
        if (failAfter_ >= 0 && probe_.bytes >= failAfter_)
            throw FileError(path_, std::generic_category().message(EIO));
        const std::size_t got = inner_->Read(buffer, count);
        probe_.bytes += static_cast<std::int64_t>(got);
        if (got < count)
            probe_.reachedEnd = true;
        return got;
    }

  private:
    std::unique_ptr<HashInput> inner_;
    std::string path_;
    Probe& probe_;
    Gate* gate_;
    std::int64_t failAfter_;
};

HashInputOpener ProbeOpener(Probe& probe, Gate* gate = nullptr, std::int64_t failAfter = -1) {
    return [&probe, gate, failAfter](const std::string& path) -> std::unique_ptr<HashInput> {
        auto inner = OpenFileForHash(path);
        if (!inner)
            return nullptr;
        return std::make_unique<ProbeInput>(std::move(inner), path, probe, gate, failAfter);
    };
}

class HashFileTest : public ::testing::Test {
  protected:
    void SetUp() override { jc.Slot(JobSlot::Join).BeginJob(); }
    std::optional<std::string> Hash(const std::string& path) { return HashFile(path, Waiting()); }
    // What a join does while it waits: handle events, and want the digest unless aborted.
    HashWaiting Waiting() {
        return [this] {
            jc.Panel().PumpEvents();
            return !jc.Slot(JobSlot::Join).IsAbortRequested();
        };
    }

    TempDir dir;
    RecordingJobControl jc;
};

TEST_F(HashFileTest, EmptyFileAndAbc) {
    EXPECT_EQ(Hash(dir.Write("empty", "")), std::string(kEmptyInputHash));
    EXPECT_EQ(Hash(dir.Write("a.txt", "abc")), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(HashFileTest, FileThatCannotBeOpenedHashesAsEmptyInput) {
    EXPECT_EQ(Hash(dir.Path("missing.bin")), std::string(kEmptyInputHash));
    EXPECT_EQ(Hash(dir.Path("no/such/folder/x")), std::string(kEmptyInputHash));
    // A folder is not a file to open.
    EXPECT_EQ(Hash(dir.Folder()), std::string(kEmptyInputHash));
}

TEST_F(HashFileTest, KnownDigestsOfZeroBlocks) {
    EXPECT_EQ(Hash(dir.Write("k", std::string(KiB, '\0'))), "0F343B0931126A20F133D67C2B018A3B");
    EXPECT_EQ(Hash(dir.Write("m", std::string(MiB, '\0'))), "B6D81B360A5672D80C27430F39153E2C");
}

class HashFileSizeTest : public HashFileTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(HashFileSizeTest, IsReadToItsEnd) {
    const std::string content = PatternBytes(GetParam(), static_cast<unsigned>(GetParam()));
    Probe probe;
    const std::string path = dir.Write("data.bin", content);
    EXPECT_EQ(HashFile(path, Waiting(), ProbeOpener(probe)), Md5::HashTextOf(content));
    EXPECT_EQ(probe.bytes, static_cast<std::int64_t>(content.size()));
    EXPECT_TRUE(probe.reachedEnd);
    EXPECT_TRUE(probe.released);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HashFileSizeTest,
                         ::testing::Values(0, 1, 1023, KiB, KiB + 1, 3 * KiB, 1000 * KiB, MiB - 1,
                                           MiB, MiB + 1, 2 * MiB, 3 * MiB, 3 * MiB + 5));

TEST_F(HashFileTest, NonAsciiFileName) {
    const std::string content = PatternBytes(5000);
    const std::string path =
        dir.Write("\xCE\x91\xCF\x81\xCF\x87\xCE\xB5\xCE\xAF\xCE\xBF \xC3\xB1 \xE4\xB8\xAD.bin",
                  content); // "Αρχείο ñ 中.bin"
    ASSERT_EQ(FileSizeOf(path), 5000);
    EXPECT_EQ(Hash(path), Md5::HashTextOf(content));
}

// An abort ends the wait within a block: the worker stops reading, lets go of the file, and
// only then does the wait return (a large file's digest would otherwise keep the job for as
// long as the whole file takes).
TEST_F(HashFileTest, AbortCancelsTheDigestWithinABlock) {
    const std::string path = dir.Write("large.bin", PatternBytes(8 * MiB + 3));
    Probe probe;
    Gate gate;
    // The user's click arrives while the worker is held at its first read.
    jc.onPump = [&](RecordingJobControl& c) {
        c.Slot(JobSlot::Join).RequestAbort();
        gate.Open();
    };
    EXPECT_EQ(HashFile(path, Waiting(), ProbeOpener(probe, &gate)), std::nullopt);
    EXPECT_GE(jc.pumps, 1);
    EXPECT_TRUE(jc.Slot(JobSlot::Join).IsAbortRequested());
    EXPECT_LT(probe.bytes, 8 * static_cast<std::int64_t>(MiB));
    EXPECT_FALSE(probe.reachedEnd);
    EXPECT_TRUE(probe.released);
}

TEST_F(HashFileTest, AbortRequestedBeforehandHashesNothing) {
    jc.Slot(JobSlot::Join).RequestAbort();
    Probe probe;
    EXPECT_EQ(HashFile(dir.Write("a.txt", "abc"), Waiting(), ProbeOpener(probe)), std::nullopt);
    EXPECT_TRUE(probe.released || probe.bytes == 0);
    // The same for a small file hashed on the calling thread.
    EXPECT_EQ(Hash(dir.Write("b.txt", "abc")), std::nullopt);
}

TEST_F(HashFileTest, EvenTheShortestDigestHandlesEventsOnce) {
    // A click that came while a tiny file was hashed is seen by that same call, however
    // quickly its worker ends.
    jc.onPump = [](RecordingJobControl& c) { c.Slot(JobSlot::Join).RequestAbort(); };
    for (int i = 0; i < 50; ++i) {
        jc.Slot(JobSlot::Join).BeginJob();
        const int before = jc.pumps;
        EXPECT_EQ(Hash(dir.Write("empty", "")), std::nullopt) << i;
        EXPECT_GE(jc.pumps, before + 1);
        jc.Slot(JobSlot::Join).FinishJob();
    }
}

TEST_F(HashFileTest, OtherSlotsAbortDoesNotDropTheDigest) {
    jc.Slot(JobSlot::Split).BeginJob();
    jc.Slot(JobSlot::Split).RequestAbort();
    EXPECT_EQ(Hash(dir.Write("a.txt", "abc")), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(HashFileTest, EventsAreHandledWhileTheWorkerRuns) {
    Probe probe;
    Gate gate;
    jc.onPump = [&](RecordingJobControl& c) {
        if (c.pumps == 3)
            gate.Open();
    };
    const std::string path = dir.Write("a.txt", "abc");
    EXPECT_EQ(HashFile(path, Waiting(), ProbeOpener(probe, &gate)),
              "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_GE(jc.pumps, 3);
}

TEST_F(HashFileTest, ReadErrorInTheMiddleRaisesFileError) {
    const std::string path = dir.Write("failing.bin", PatternBytes(3 * MiB));
    Probe probe;
    try {
        HashFile(path, Waiting(), ProbeOpener(probe, nullptr, MiB));
        FAIL() << "expected a FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(e.Path(), path);
        EXPECT_EQ(e.SystemText(), std::generic_category().message(EIO));
    }
    EXPECT_EQ(probe.bytes, static_cast<std::int64_t>(MiB));
    EXPECT_TRUE(probe.released);
    // The next file hashes normally.
    EXPECT_EQ(Hash(dir.Write("a.txt", "abc")), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(HashFileTest, ReadErrorAfterAnAbortIsDroppedWithTheDigest) {
    const std::string path = dir.Write("failing.bin", PatternBytes(2 * MiB));
    Probe probe;
    Gate gate;
    jc.onPump = [&](RecordingJobControl& c) {
        c.Slot(JobSlot::Join).RequestAbort();
        gate.Open();
    };
    EXPECT_EQ(HashFile(path, Waiting(), ProbeOpener(probe, &gate, MiB)), std::nullopt);
}

#ifdef __linux__
TEST_F(HashFileTest, ReadErrorFromTheSystemRaisesFileError) {
    // This process's memory file opens as a file of size 0 whose first read fails: reading
    // at address 0 is an I/O error.
    const std::string path = "/proc/self/mem";
    try {
        const auto result = Hash(path);
        GTEST_SKIP() << "the memory file could not be opened here: " << result.value_or("");
    } catch (const FileError& e) {
        EXPECT_EQ(e.Path(), path);
        EXPECT_FALSE(e.SystemText().empty());
    }
}
#endif

TEST_F(HashFileTest, AnErrorFromEventHandlingLeavesNoWorkerBehind) {
    const std::string path = dir.Write("large.bin", PatternBytes(8 * MiB));
    Probe probe;
    Gate gate;
    jc.onPump = [&](RecordingJobControl&) {
        gate.Open();
        throw std::runtime_error("window gone");
    };
    EXPECT_THROW(HashFile(path, Waiting(), ProbeOpener(probe, &gate)), std::runtime_error);
    EXPECT_TRUE(probe.released);
}

TEST_F(HashFileTest, OpenerWithoutInputGivesTheEmptyDigest) {
    const auto none = [](const std::string&) -> std::unique_ptr<HashInput> { return nullptr; };
    EXPECT_EQ(HashFile(dir.Write("a.txt", "abc"), Waiting(), none), std::string(kEmptyInputHash));
}

TEST_F(HashFileTest, ManySmallFilesOneAfterAnother) {
    // Each digest is handed over as soon as its worker is done; the elapsed time is recorded
    // for a reader of the results, not asserted.
    constexpr int kFiles = 300;
    std::vector<std::string> contents;
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i) {
        contents.push_back(PatternBytes(static_cast<std::size_t>(i % 40), i));
        paths.push_back(dir.Write("f" + std::to_string(i), contents.back()));
    }
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFiles; ++i)
        ASSERT_EQ(Hash(paths[i]), Md5::HashTextOf(contents[i])) << i;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    RecordProperty(
        "elapsed_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    RecordProperty("pumps", jc.pumps);
}

} // namespace
} // namespace trevo::test
