#include "formats/hash_file.h"

#include "formats/md5.h"
#include "platform/file_io.h"
#include "platform/system_info.h"
#include "platform/threads.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

namespace trevo {

class FileHashInput final : public HashInput {
  public:
    explicit FileHashInput(File file) : file_(std::move(file)) {}
    std::size_t Read(void* buffer, std::size_t count) override { return file_.Read(buffer, count); }
    std::optional<FileStamp> Stamp() const override { return file_.Stamp(); }

  private:
    File file_;
};

namespace {

// The block a digest reads at once: large enough that the system calls do not count,
// small enough to stay in the processor's caches.
constexpr std::size_t kHashBlock = 256 * 1024;
// The read buffers of all workers together stay within this.
constexpr std::size_t kHashBufferBudget = 8 * 1024 * 1024;

// The digest of everything input gives; stops early (with an unused result) when cancelled.
FileDigest Digest(HashInput* input, const std::atomic_bool* cancelled,
                  std::atomic<std::int64_t>* bytesRead = nullptr) {
    const std::unique_ptr<Digester> digester = MakeDigester(kStoredDigest);
    FileDigest digest;
    // No input: a file that cannot be opened hashes as empty input.
    if (input) {
        digest.Before = input->Stamp();
        // Left uninitialised: a small file touches only the pages it fills.
        const auto buffer = std::make_unique_for_overwrite<char[]>(kHashBlock);
        while (!(cancelled && cancelled->load(std::memory_order_relaxed))) {
            const std::size_t got = input->Read(buffer.get(), kHashBlock);
            digester->Update(buffer.get(), got);
            digest.Bytes += static_cast<std::int64_t>(got);
            if (bytesRead)
                bytesRead->store(digest.Bytes, std::memory_order_relaxed);
            if (got < kHashBlock)
                break;
        }
        digest.After = input->Stamp();
    }
    // A cancelled digest is dropped unused; it does not reach the crypto library, which may
    // already be shut down when the program ends with such a task still queued.
    if (cancelled && cancelled->load(std::memory_order_relaxed))
        return {};
    digest.Hash = digester->FinalText();
    return digest;
}

} // namespace

HashTask::HashTask(std::string path, HashInputOpener open)
    : path_(std::move(path)), open_(std::move(open)) {}

bool HashTask::WaitFor(std::chrono::milliseconds interval) {
    std::unique_lock lock(HashLock);
    return doneSignal_.wait_for(lock, interval, [this] { return HashDone; });
}

std::string HashTask::Result() const {
    return Digest().Hash;
}

FileDigest HashTask::Digest() const {
    std::lock_guard lock(HashLock);
    if (error_)
        throw *error_;
    return HashResult;
}

void HashTask::Cancel() {
    cancelled_.store(true, std::memory_order_relaxed);
}

// The pool of TMd5Thread workers. The tasks in its queue are taken in order; each worker
// opens its task's input on its own thread, lets go of it before it says the task is done,
// and reports through the task only.
class HashWorkers {
  public:
    static HashWorkers& Instance() {
        static HashWorkers workers;
        return workers;
    }

    std::shared_ptr<HashTask> Start(const std::string& path, const HashInputOpener& open) {
        std::shared_ptr<HashTask> task(new HashTask(path, open));
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(task);
        }
        wake_.notify_one();
        return task;
    }

    ~HashWorkers() { StopWorkers(); }

  private:
    HashWorkers() {
        // The crypto library sets up its own end-of-program clean-up when first used. Used
        // here first, that clean-up comes after this pool's end, which joins the workers, so
        // no worker can hash with a library that has been shut down.
        try {
            MakeDigester(kStoredDigest)->FinalText();
        } catch (const std::exception&) {
            // Refused MD5 is told by each task, as the workers meet it.
        }
        const unsigned cores = HashWorkerCount();
        // A worker the system refuses fails the job that wanted the pool: the workers started
        // so far are stopped and joined first, and the next job tries again.
        try {
            for (unsigned i = 0; i < cores; ++i)
                TMd5Thread.push_back(StartThread(ThreadRole::Digest, [this] { Execute(); }));
        } catch (...) {
            StopWorkers();
            throw;
        }
    }

    void StopWorkers() noexcept {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            for (const auto& task : queue_)
                task->Cancel();
        }
        wake_.notify_all();
        for (std::thread& t : TMd5Thread)
            t.join();
        TMd5Thread.clear();
    }

    void Execute() {
        while (true) {
            std::shared_ptr<HashTask> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (queue_.empty())
                    return;
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            Run(*task);
        }
    }

    static void Run(HashTask& task) {
        FileDigest result;
        std::shared_ptr<const FileError> error;
        try {
            std::unique_ptr<HashInput> input = task.open_(task.path_);
            result = trevo::Digest(input.get(), &task.cancelled_, &task.bytesRead_);
        } catch (const FileError& e) {
            error = std::make_shared<FileError>(e);
        } catch (const std::exception& e) {
            // Anything else (the crypto library refusing MD5, no memory) still ends the wait.
            error = std::make_shared<FileError>(task.path_, e.what());
        }
        // The input has been let go of (closed) before the task says it is done.
        {
            std::lock_guard lock(task.HashLock);
            task.HashResult = std::move(result);
            task.error_ = std::move(error);
            task.HashDone = true;
        }
        task.doneSignal_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<HashTask>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> TMd5Thread;
};

unsigned HashWorkerCount() {
    constexpr auto kMost = static_cast<unsigned>(kHashBufferBudget / kHashBlock);
    return std::clamp(UsableCores(), 2u, kMost);
}

std::unique_ptr<HashInput> OpenFileForHash(const std::string& path) {
    try {
        return std::make_unique<FileHashInput>(File(path, File::Mode::Read));
    } catch (const FileError& error) {
        if (error.IsDescriptorShortage())
            throw;
        return nullptr;
    }
}

std::unique_ptr<HashInput> OpenWrittenFileForHash(const std::string& path) {
    return std::make_unique<FileHashInput>(File(path, File::Mode::Read));
}

std::shared_ptr<HashTask> StartHash(const std::string& path, const HashInputOpener& open) {
    return HashWorkers::Instance().Start(path, open);
}

void CancelHashes(const std::vector<std::shared_ptr<HashTask>>& tasks) noexcept {
    for (const auto& task : tasks)
        if (task)
            task->Cancel();
}

void StopHashes(const std::vector<std::shared_ptr<HashTask>>& tasks) noexcept {
    CancelHashes(tasks);
    for (const auto& task : tasks)
        if (task)
            while (!task->WaitFor(kHashPumpInterval)) {
            }
}

std::optional<FileDigest> WaitForDigest(HashTask& task, const HashWaiting& whileWaiting) {
    // Handle events, then sleep until the worker signals or the interval has passed: the
    // window stays responsive and a finished digest is picked up at once. Events are handled
    // at least once per file, also when the worker is done before the first look, so that a
    // click that came during a short digest is always seen by this call.
    // A digest that is no longer wanted is cancelled: its worker stops after the block in
    // hand, and the wait ends once the worker has let go of the file.
    try {
        do {
            if (!whileWaiting()) {
                task.Cancel();
                while (!task.WaitFor(kHashPumpInterval)) {
                }
                return std::nullopt;
            }
        } while (!task.WaitFor(kHashPumpInterval));
    } catch (...) {
        task.Cancel();
        while (!task.WaitFor(kHashPumpInterval)) {
        }
        throw;
    }
    return task.Digest();
}

std::optional<std::string> WaitForHash(HashTask& task, const HashWaiting& whileWaiting) {
    auto digest = WaitForDigest(task, whileWaiting);
    if (!digest)
        return std::nullopt;
    return std::move(digest->Hash);
}

std::optional<FileDigest> DigestFile(const std::string& path, const HashWaiting& whileWaiting) {
    // A small file: opened, measured and hashed here, after events have been handled once.
    File file;
    try {
        file.Open(path, File::Mode::Read);
    } catch (const FileError& error) {
        if (error.IsDescriptorShortage())
            throw;
        if (!whileWaiting())
            return std::nullopt;
        FileDigest empty;
        empty.Hash = kEmptyInputHash;
        return empty;
    }
    if (file.Size() < kInlineHashBytes) {
        if (!whileWaiting())
            return std::nullopt;
        FileHashInput input(std::move(file));
        return Digest(&input, nullptr);
    }
    file.CloseQuietly();
    const std::shared_ptr<HashTask> task = StartHash(path, OpenFileForHash);
    return WaitForDigest(*task, whileWaiting);
}

std::optional<std::string> HashFile(const std::string& path, const HashWaiting& whileWaiting) {
    auto digest = DigestFile(path, whileWaiting);
    if (!digest)
        return std::nullopt;
    return std::move(digest->Hash);
}

std::optional<std::string> HashFile(const std::string& path, const HashWaiting& whileWaiting,
                                    const HashInputOpener& open) {
    const std::shared_ptr<HashTask> task = StartHash(path, open);
    return WaitForHash(*task, whileWaiting);
}

} // namespace trevo
