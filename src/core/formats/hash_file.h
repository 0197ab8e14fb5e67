#pragma once
// MD5 of a whole file on a short-lived worker thread while the window thread keeps
// handling its events. The worker hands its result over through HashResult and HashDone;
// the waiting side wakes as soon as the worker is done.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace trevo {

// The longest the waiting side goes without handling events while a worker runs.
inline constexpr std::chrono::milliseconds kHashPumpInterval{20};

// What the waiting side does while the worker runs: handle the window's events, and answer
// whether the job still wants the digest (false once its abort was requested).
using HashWaiting = std::function<bool()>;

// Runs one worker on the file at path and waits for it, calling whileWaiting once as it
// starts waiting and then at least every kHashPumpInterval (well within 100 ms), so even the
// shortest digest handles pending events once. Returns the hash text (32 uppercase hex
// digits), or nothing when whileWaiting last answered false (the digest is finished first,
// then dropped). A file that cannot be opened hashes as empty input. A read error in the
// middle of the file raises FileError.
std::optional<std::string> HashFile(const std::string& path, const HashWaiting& whileWaiting);

// Where the worker takes a file's bytes from. The usual one reads the file itself; tests
// hand in others (a failing disk, a slow one) through the overload below.
class HashInput {
  public:
    virtual ~HashInput() = default;
    // Reads up to count bytes; fewer only at the end, 0 at the end. Raises FileError when
    // the bytes cannot be read.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
};

// Opens the file at path for the worker, on the worker's thread. Answers nullptr when the
// file cannot be opened, which hashes as empty input.
using HashInputOpener = std::function<std::unique_ptr<HashInput>(const std::string& path)>;

// The opener that HashFile uses: the file itself, read only.
std::unique_ptr<HashInput> OpenFileForHash(const std::string& path);

// HashFile with another source of the bytes.
std::optional<std::string> HashFile(const std::string& path, const HashWaiting& whileWaiting,
                                    const HashInputOpener& open);

} // namespace trevo
