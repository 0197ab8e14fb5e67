#include "formats/hash_file.h"

#include "formats/md5.h"
#include "platform/file_io.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace trevo {
namespace {

class FileHashInput final : public HashInput {
  public:
    explicit FileHashInput(File file) : file_(std::move(file)) {}
    std::size_t Read(void* buffer, std::size_t count) override { return file_.Read(buffer, count); }

  private:
    File file_;
};

// What the worker and the waiting thread share. The worker writes HashResult (or
// HashError) first and then raises HashDone under HashLock with release ordering; the
// waiting side reads HashDone with acquire ordering and only then the texts.
struct HashHandOver {
    std::mutex HashLock;
    std::condition_variable DoneSignal;
    std::string HashResult;
    // Set instead of HashResult when the file could be opened but not read to its end.
    std::optional<FileError> HashError;
    std::atomic<bool> HashDone{false};
    // Asks the worker to stop early; only when the waiting side leaves by an exception.
    std::atomic<bool> Stop{false};
};

// The MD5 worker: one thread that hashes one file and reports through the hand-over.
// Unlike a self-freeing thread, its owner joins it, so it never outlives the hand-over it
// writes to; by then Execute has ended, so the join does not wait.
class TMd5Thread {
  public:
    TMd5Thread(std::string path, HashHandOver& handOver, const HashInputOpener& open)
        : path_(std::move(path)), handOver_(handOver), open_(open) {}
    ~TMd5Thread() {
        if (thread_.joinable()) {
            handOver_.Stop.store(true, std::memory_order_relaxed);
            thread_.join();
        }
    }
    TMd5Thread(const TMd5Thread&) = delete;
    TMd5Thread& operator=(const TMd5Thread&) = delete;

    void Start() {
        thread_ = std::thread([this] { Execute(); });
    }
    void Join() { thread_.join(); }

  private:
    void Execute();

    std::string path_;
    HashHandOver& handOver_;
    const HashInputOpener& open_;
    std::thread thread_;
};

void TMd5Thread::Execute() {
    {
        std::lock_guard lock(handOver_.HashLock);
        handOver_.HashDone.store(false, std::memory_order_relaxed);
    }
    std::string result;
    std::optional<FileError> error;
    try {
        Md5 md5;
        // No input: a file that cannot be opened hashes as empty input.
        if (std::unique_ptr<HashInput> input = open_(path_)) {
            // Left uninitialised: a small file touches only the pages it fills.
            const auto buffer = std::make_unique_for_overwrite<char[]>(kCopyBlockSize);
            while (!handOver_.Stop.load(std::memory_order_relaxed)) {
                const std::size_t got = input->Read(buffer.get(), kCopyBlockSize);
                md5.Update(buffer.get(), got);
                if (got < kCopyBlockSize)
                    break;
            }
        }
        result = Md5::HashText(md5.Final());
    } catch (const FileError& e) {
        error = e;
    } catch (const std::exception& e) {
        // Anything else (the crypto library refusing MD5, no memory) still ends the wait.
        error = FileError(path_, e.what());
    }
    std::lock_guard lock(handOver_.HashLock);
    handOver_.HashResult = std::move(result);
    handOver_.HashError = std::move(error);
    handOver_.HashDone.store(true, std::memory_order_release);
    handOver_.DoneSignal.notify_all();
}

} // namespace

std::unique_ptr<HashInput> OpenFileForHash(const std::string& path) {
    try {
        return std::make_unique<FileHashInput>(File(path, File::Mode::Read));
    } catch (const FileError&) {
        return nullptr;
    }
}

std::optional<std::string> HashFile(const std::string& path, const HashWaiting& whileWaiting) {
    return HashFile(path, whileWaiting, OpenFileForHash);
}

std::optional<std::string> HashFile(const std::string& path, const HashWaiting& whileWaiting,
                                    const HashInputOpener& open) {
    HashHandOver handOver;
    handOver.HashDone.store(false, std::memory_order_relaxed);
    TMd5Thread worker(path, handOver, open);
    worker.Start();

    // Handle events, then sleep until the worker signals or the interval has passed: the
    // window stays responsive and a finished digest is picked up at once. Events are
    // handled at least once per file, also when the worker is done before the first look,
    // so that a click that came during a short digest is always seen by this call.
    std::unique_lock lock(handOver.HashLock, std::defer_lock);
    bool wanted = true;
    do {
        wanted = whileWaiting();
        lock.lock();
        handOver.DoneSignal.wait_for(lock, kHashPumpInterval, [&] {
            return handOver.HashDone.load(std::memory_order_acquire);
        });
        lock.unlock();
    } while (!handOver.HashDone.load(std::memory_order_acquire));
    worker.Join();

    if (!wanted)
        return std::nullopt;
    if (handOver.HashError)
        throw *handOver.HashError;
    return std::move(handOver.HashResult);
}

} // namespace trevo
