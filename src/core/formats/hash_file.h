#pragma once
// MD5 of whole files on worker threads while the window thread keeps handling its events.
// The workers (TMd5Thread, one per core within a memory budget, living as long as the
// program) take
// the files in the order handed over, so the next file can be hashed while the caller
// still works on the current one. A worker hands its result over through its task's
// HashResult and HashDone; the waiting side wakes as soon as the task is done. Small files
// are hashed on the calling thread, where a thread hand-over would cost more than the digest.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_io.h"

namespace trevo {

class FileError;
struct FileStamp;

// The longest the waiting side goes without a word (its progress, its abort flag) while a
// worker runs.
inline constexpr std::chrono::milliseconds kHashPumpInterval{10};
// Files smaller than this are hashed on the calling thread by HashFile.
inline constexpr std::int64_t kInlineHashBytes = 256 * 1024;

// How many digests the workers compute at once: one worker per core the process may run on
// (std::thread::hardware_concurrency, or the processors it is bound to, as with taskset;
// at least two), and no more than a fixed memory budget
// of 8 MiB of read buffers allows (each worker reads through a buffer of 256 KiB: at most 32
// workers). A job hands the workers at most this many files at a time, and only files that
// are large enough to be hashed on a worker, so the threads busy never exceed what it uses.
unsigned HashWorkerCount();

// What the waiting side does while the worker runs: show its progress, and answer whether
// the job still wants the digest (false once its abort was requested).
using HashWaiting = std::function<bool()>;

// Where a worker takes a file's bytes from. The usual one reads the file itself; tests
// hand in others (a failing disk, a slow one) through the overloads that take an opener.
class HashInput {
  public:
    virtual ~HashInput() = default;
    // Reads up to count bytes; fewer only at the end, 0 at the end. Raises FileError when
    // the bytes cannot be read.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // The stamp of the file being read, where the input has one.
    virtual std::optional<FileStamp> Stamp() const { return std::nullopt; }
};

// A file's digest with what it was taken from: the bytes read and, where the input has
// them, the file's stamps before the first read and after the last. A caller that must know
// the digest describes exactly the bytes it uses compares them with its own.
struct FileDigest {
    std::string Hash; // 32 uppercase hexadecimal digits
    std::int64_t Bytes = 0;
    std::optional<FileStamp> Before;
    std::optional<FileStamp> After;
};

// Opens the file at path for a worker, on the worker's thread. Answers nullptr when the
// file cannot be opened, which hashes as empty input, or raises FileError, which the wait
// for the digest raises.
using HashInputOpener = std::function<std::unique_ptr<HashInput>(const std::string& path)>;

// The opener that the workers use unless told otherwise: the file itself, read only. A file
// that cannot be opened hashes as empty input, except when no file descriptor was left
// (FileError::IsDescriptorShortage): that says nothing about the file, whose digest would be
// wrong, and raises the FileError.
std::unique_ptr<HashInput> OpenFileForHash(const std::string& path);
// The opener for a file that must be there (one the job has just written): any failure to
// open it raises the FileError.
std::unique_ptr<HashInput> OpenWrittenFileForHash(const std::string& path);

// One file's digest, computed by a worker. The caller and the worker share it; a task that
// is no longer wanted can be cancelled, and its worker then stops reading.
class HashTask {
  public:
    // Waits until the digest is done or the interval has passed; answers whether it is done.
    bool WaitFor(std::chrono::milliseconds interval);
    // The hash text once done; raises the FileError of a file that could not be read.
    std::string Result() const;
    // The same with the bytes read and the file's stamps.
    FileDigest Digest() const;
    // The digest is not wanted: the worker stops reading at its next block.
    void Cancel();
    // The bytes the worker has read so far.
    std::int64_t BytesRead() const { return bytesRead_.load(std::memory_order_relaxed); }

  private:
    friend class HashWorkers;
    HashTask(std::string path, HashInputOpener open);

    std::string path_;
    HashInputOpener open_;
    mutable std::mutex HashLock;
    std::condition_variable doneSignal_;
    FileDigest HashResult;
    std::shared_ptr<const FileError> error_;
    bool HashDone = false;
    std::atomic_bool cancelled_{false};
    std::atomic<std::int64_t> bytesRead_{0};
};

// Hands the file at path to the workers; its digest is computed as soon as a worker is free.
std::shared_ptr<HashTask> StartHash(const std::string& path,
                                    const HashInputOpener& open = OpenFileForHash);

// Cancels every task given (empty ones are skipped): their workers stop at their next block.
void CancelHashes(const std::vector<std::shared_ptr<HashTask>>& tasks) noexcept;
// The same, and returns once each worker has let go of its file.
void StopHashes(const std::vector<std::shared_ptr<HashTask>>& tasks) noexcept;

// Waits for a task, calling whileWaiting once as it starts waiting and then at least every
// kHashPumpInterval (well within 100 ms), so even the shortest digest looks at the abort
// flag once. Returns the hash text (32 uppercase hex digits), or nothing as soon as whileWaiting
// answers false: the task is then cancelled, and the wait ends once its worker has stopped
// (after the block in hand) and let go of the file. A read error in the middle of the file
// raises FileError. An exception from whileWaiting cancels the task in the same way.
std::optional<std::string> WaitForHash(HashTask& task, const HashWaiting& whileWaiting);
// WaitForHash with the bytes read and the file's stamps.
std::optional<FileDigest> WaitForDigest(HashTask& task, const HashWaiting& whileWaiting);

// The digest of one file: a small file on this thread (after whileWaiting has run once), a
// larger one on a worker (StartHash and WaitForHash). A file that cannot be opened hashes as
// empty input, unless no file descriptor was left (as OpenFileForHash).
std::optional<std::string> HashFile(const std::string& path, const HashWaiting& whileWaiting);
// HashFile with the bytes read and the file's stamps.
std::optional<FileDigest> DigestFile(const std::string& path, const HashWaiting& whileWaiting);

// HashFile with another source of the bytes, always on a worker.
std::optional<std::string> HashFile(const std::string& path, const HashWaiting& whileWaiting,
                                    const HashInputOpener& open);

} // namespace trevo
