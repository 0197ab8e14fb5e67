#include "platform/file_io.h"

#include "platform/file_io_native.h"
#include "platform/platform_text.h"
#include "platform/temporaries.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>
#include <type_traits>
#include <utility>

namespace trevo {
namespace {

struct FaultState {
    std::mutex lock;
    std::shared_ptr<const FileFaultHook> hook;
    bool installed = false;
};

FaultState& Faults() {
    static FaultState state;
    return state;
}

bool FaultHookInstalled() {
    FaultState& f = Faults();
    std::lock_guard guard(f.lock);
    return f.installed;
}

} // namespace

// Raises the failure the test hook asks for, if any. The hook runs outside the lock, so
// that it may take its time (or wait for another thread's file work) without stopping
// every other file operation.
void native::CheckFault(FileOperation operation, const std::string& path, std::int64_t bytes) {
    FaultState& f = Faults();
    std::shared_ptr<const FileFaultHook> hook;
    {
        std::lock_guard guard(f.lock);
        if (!f.installed)
            return;
        hook = f.hook;
    }
    if (const int code = (*hook)(operation, path, bytes); code != 0)
        ThrowFileError(path, code);
}

namespace {
using native::CheckFault;
} // namespace

FileError::FileError(const std::string& path, const std::string& systemText, int code)
    : std::runtime_error(path + ": " + systemText), path_(path), systemText_(systemText),
      code_(code) {}

namespace {
// The code of a FileError for a path that is no regular file; no errno value says that.
constexpr int kNotRegularFileCode = -1;
} // namespace

bool FileError::IsNameError() const {
    return code_ == ENAMETOOLONG || code_ == EINVAL || code_ == EILSEQ || code_ == EISDIR;
}

bool FileError::IsNotRegularFile() const {
    return code_ == kNotRegularFileCode;
}

bool FileError::IsDescriptorShortage() const {
    return code_ == EMFILE || code_ == ENFILE;
}

void ThrowFileError(const std::string& path, int errorCode) {
    throw FileError(path, std::generic_category().message(errorCode), errorCode);
}

void ThrowNotRegularFile(const std::string& path) {
    throw FileError(path, "not a regular file", kNotRegularFileCode);
}

int CreateInPlaceOf(const std::string& path);

void SetFileFaultHook(FileFaultHook hook) {
    FaultState& f = Faults();
    std::lock_guard guard(f.lock);
    f.installed = static_cast<bool>(hook);
    f.hook = std::make_shared<const FileFaultHook>(std::move(hook));
}

File::~File() {
    CloseQuietly();
}

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)),
      written_(std::exchange(other.written_, 0)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        CloseQuietly();
        handle_ = std::exchange(other.handle_, -1);
        path_ = std::move(other.path_);
        written_ = std::exchange(other.written_, 0);
    }
    return *this;
}

void File::Open(const std::string& path, Mode mode) {
    CloseQuietly();
    path_ = path;
    written_ = 0;
    CheckFault(FileOperation::Open, path, 0);
    if (mode == Mode::Create) {
        handle_ = native::OpenForRewrite(path);
        if (handle_ < 0)
            handle_ = CreateInPlaceOf(path);
        return;
    }
    handle_ = native::Open(path, mode, &stampAtOpen_);
}

bool File::CreateNew(const std::string& path, std::uint32_t modeLimit) {
    CloseQuietly();
    path_ = path;
    written_ = 0;
    CheckFault(FileOperation::Open, path, 0);
    handle_ = native::CreateNew(path, modeLimit);
    return handle_ >= 0;
}

std::size_t File::Read(void* buffer, std::size_t count) {
    CheckFault(FileOperation::Read, path_, 0);
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t got = native::ReadSome(handle_, path_, out + done, count - done);
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

std::size_t File::ReadAt(void* buffer, std::size_t count, std::int64_t offset) {
    CheckFault(FileOperation::Read, path_, 0);
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t got = native::ReadSomeAt(handle_, path_, out + done, count - done,
                                                   offset + static_cast<std::int64_t>(done));
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

void File::Write(const void* buffer, std::size_t count) {
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        CheckFault(FileOperation::Write, path_, written_);
        const std::size_t put = native::WriteSome(handle_, path_, in + done, count - done);
        if (put == 0)
            ThrowFileError(path_, ENOSPC);
        done += put;
        written_ += static_cast<std::int64_t>(put);
    }
}

void File::Seek(std::int64_t offset) {
    native::Seek(handle_, path_, offset);
}

std::int64_t File::Size() const {
    return native::Size(handle_, path_);
}

FileStamp File::Stamp() const {
    return native::Stamp(handle_, path_);
}

void File::Sync() {
    CheckFault(FileOperation::Sync, path_, 0);
    native::Sync(handle_, path_);
}

void File::SyncData() {
    CheckFault(FileOperation::Sync, path_, 0);
    native::SyncData(handle_, path_);
}

namespace {
std::atomic_bool syncOutputs{true};
} // namespace

void SetSyncOutputs(bool on) {
    syncOutputs.store(on, std::memory_order_relaxed);
}

bool SyncOutputs() {
    return syncOutputs.load(std::memory_order_relaxed);
}

namespace {
std::string FolderOrHere(const std::string& folder) {
    return folder.empty() ? std::string(".") : folder;
}
} // namespace

void SyncFolder(const std::string& folder) {
    if (!SyncOutputs())
        return;
    const std::string path = FolderOrHere(folder);
    CheckFault(FileOperation::Sync, path, 0);
    native::SyncFolder(path);
}

FileSystemFlush::FileSystemFlush(const std::string& folder)
    : folder_(FolderOrHere(folder)), handle_(native::OpenFileSystemFlush(folder_)) {}

FileSystemFlush::~FileSystemFlush() {
    native::CloseFileSystemFlush(handle_);
}

void FileSystemFlush::Flush() {
    CheckFault(FileOperation::Sync, folder_, 0);
    native::FlushFileSystem(handle_, folder_);
}

void File::Close() {
    if (handle_ < 0)
        return;
    const int handle = std::exchange(handle_, -1);
    try {
        CheckFault(FileOperation::Close, path_, written_);
    } catch (...) {
        native::CloseQuietly(handle);
        throw;
    }
    native::Close(handle, path_);
}

void File::CloseQuietly() noexcept {
    if (handle_ < 0)
        return;
    native::CloseQuietly(std::exchange(handle_, -1));
}

int File::Release() noexcept {
    return std::exchange(handle_, -1);
}

void File::Adopt(int handle, const std::string& path) {
    CloseQuietly();
    handle_ = handle;
    path_ = path;
    written_ = 0;
}

namespace {

// Copies of at least this many bytes set room aside on the disk, this many bytes at a time.
constexpr std::int64_t kReserveMinimum = std::int64_t{1} << 20;
constexpr std::int64_t kReserveStep = std::int64_t{256} << 20;
// While outputs wait for the disk before they take their names, a copy has the system write
// what it copied every this many bytes, so that the wait at the end is for the last few
// megabytes rather than for the whole file (and the job's abort and bars stay near).
constexpr std::int64_t kWritebackStep = std::int64_t{16} << 20;

// The copy of CopyBytes and CopyBytesAt: from in's position, or with an offset from there.
std::int64_t CopyFrom(File& in, std::optional<std::int64_t> offset, File& out, std::int64_t count,
                      std::vector<char>& buffer,
                      const std::function<bool(std::int64_t bytesDone)>& afterBlock,
                      const SeeBytes& seeBytes) {
    std::int64_t done = 0;
    // The hook sees every write, and seeBytes every byte, only when the bytes pass through
    // our buffer.
    bool kernelCopy = !seeBytes && !FaultHookInstalled();
    // Room on the disk for a large copy is set aside a step at a time ahead of the writes
    // (each step a call of a fraction of a millisecond); what a copy that ended early did not
    // fill is given back.
    std::int64_t roomEnd = 0; // the bytes of the copy that the room set aside covers
    bool reserving = count >= kReserveMinimum && !FaultHookInstalled();
    struct GiveBack {
        File& out;
        const std::int64_t& end;
        const std::int64_t& done;
        ~GiveBack() {
            if (done < end)
                native::ReleaseRoom(out.NativeHandle());
        }
    } giveBack{out, roomEnd, done};
    const bool writeback = SyncOutputs() && count > kWritebackStep;
    std::int64_t writebackAt = kWritebackStep;
    while (done < count) {
        if (writeback && done >= writebackAt) {
            native::StartWriteback(out.NativeHandle());
            writebackAt = done + kWritebackStep;
        }
        if (reserving && done >= roomEnd) {
            const std::int64_t step = std::min(count - done, kReserveStep);
            if (native::ReserveRoom(out.NativeHandle(), step))
                roomEnd = done + step;
            else
                reserving = false;
        }
        const auto want =
            static_cast<std::size_t>(std::min<std::int64_t>(count - done, buffer.size()));
        const std::optional<std::int64_t> at =
            offset ? std::optional(*offset + done) : std::nullopt;
        if (kernelCopy) {
            const std::int64_t moved =
                native::KernelCopy(in.NativeHandle(), at, out.NativeHandle(), want);
            // Nothing moved: an error, or the end of the input, which some file systems
            // report early; a plain read tells which.
            if (moved <= 0) {
                kernelCopy = false;
                continue;
            }
            done += moved;
            if (!afterBlock(done))
                break;
            continue;
        }
        const std::size_t got =
            at ? in.ReadAt(buffer.data(), want, *at) : in.Read(buffer.data(), want);
        if (got == 0)
            break;
        if (seeBytes)
            seeBytes(buffer.data(), got);
        out.Write(buffer.data(), got);
        done += static_cast<std::int64_t>(got);
        if (!afterBlock(done))
            break;
        if (got < want)
            break;
    }
    return done;
}

} // namespace

std::int64_t CopyBytes(File& in, File& out, std::int64_t count, std::vector<char>& buffer,
                       const std::function<bool(std::int64_t bytesDone)>& afterBlock,
                       const SeeBytes& seeBytes) {
    return CopyFrom(in, std::nullopt, out, count, buffer, afterBlock, seeBytes);
}

std::int64_t CopyBytesAt(File& in, std::int64_t offset, File& out, std::int64_t count,
                         std::vector<char>& buffer,
                         const std::function<bool(std::int64_t bytesDone)>& afterBlock) {
    return CopyFrom(in, offset, out, count, buffer, afterBlock, {});
}

std::string NormalPath(const std::string& path) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(ToPath(path), ec);
    if (ec)
        return {};
    const auto canonical = std::filesystem::weakly_canonical(absolute, ec);
    if (ec)
        return {};
    return PathToUtf8(canonical.lexically_normal());
}

bool SameNormalPath(const std::string& a, const std::string& b) {
    return !a.empty() && !b.empty() && native::SamePathText(a, b);
}

bool SamePath(const std::string& a, const std::string& b) {
    return native::SameFile(a, b) || SameNormalPath(NormalPath(a), NormalPath(b));
}

std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    std::size_t cut = maxBytes;
    // Step back over continuation bytes to the start of the sequence that would be split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

namespace {

// Six letters and digits; new ones for every try, different in every process and thread.
std::string RandomSuffix() {
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Per thread and without a destructor to run when the thread ends (see
    // TemporaryOwnerTag for why that matters on Windows).
    static_assert(std::is_trivially_destructible_v<std::mt19937_64>);
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string suffix(6, ' ');
    for (char& c : suffix)
        c = kChars[pick(generator)];
    return suffix;
}

} // namespace

// A new temporary name beside finalPath: as much of the final name as the length limit
// allows (so that one left behind still says what it was), this process as its owner, and six
// random letters.
std::string TemporaryNameFor(const std::string& finalPath) {
    return ExtractFilePath(finalPath) +
           TemporaryNameStem(ExtractFileName(finalPath), TemporaryOwnerTag()) + RandomSuffix();
}

std::string CreateTemporaryFor(const std::string& finalPath, File& file, std::uint32_t modeLimit) {
    for (int attempt = 0; attempt <= 100; ++attempt) {
        std::string temporary = TemporaryNameFor(finalPath);
        // Created exclusively: never a file that existed, nor another job's temporary.
        if (file.CreateNew(temporary, modeLimit))
            return temporary;
    }
    ThrowFileError(finalPath, EEXIST);
}

// A new, empty file under path, put in place of whatever had that name (a link, a FIFO,
// a device, a file with other names), which is never opened; answers its open handle.
int CreateInPlaceOf(const std::string& path) {
    File file;
    // A regular file here (one with other names, or one that took the name meanwhile)
    // passes on its permissions, as emptying it would have kept them.
    const std::string temporary = CreateTemporaryFor(path, file, native::ModeLimit(path, false));
    try {
        native::KeepModeOf(path, file.NativeHandle(), kAnyMode);
        native::Rename(temporary, path);
    } catch (...) {
        file.CloseQuietly();
        native::Delete(temporary);
        throw;
    }
    return file.Release();
}

void OutputFile::Create(const std::string& finalPath, std::uint32_t modeLimit) {
    Discard();
    finalPath_ = finalPath;
    flushed_ = false;
    executable_ = false;
    modeLimit_ = modeLimit;
    try {
        CheckFault(FileOperation::Open, finalPath, 0);
        const std::string folder = ExtractFilePath(finalPath);
        if (const int handle = native::CreateUnnamed(folder, modeLimit); handle >= 0) {
            file_.Adopt(handle, finalPath);
            unnamed_ = true;
            return;
        }
        // Nobody else can open a file without a name, and it takes the permissions of the
        // file it replaces before it gets one (Commit); a file under a temporary name can be
        // opened while it is written, so it is made no more open than that file at once.
        temporaryPath_ =
            CreateTemporaryFor(finalPath, file_, modeLimit & native::ModeLimit(finalPath, false));
        slot_ = RememberTemporary(temporaryPath_);
    } catch (const FileError& error) {
        // The error names the file the user asked for, not our temporary.
        temporaryPath_.clear();
        throw FileError(finalPath, error.SystemText(), error.Code());
    }
    file_.ReportAs(finalPath);
}

void OutputFile::NameTemporary() {
    if (!unnamed_)
        return;
    for (int attempt = 0; attempt <= 100; ++attempt) {
        std::string temporary = TemporaryNameFor(finalPath_);
        if (native::LinkUnnamed(file_.NativeHandle(), temporary)) {
            temporaryPath_ = std::move(temporary);
            slot_ = RememberTemporary(temporaryPath_);
            unnamed_ = false;
            return;
        }
    }
    ThrowFileError(finalPath_, EEXIST);
}

bool OutputFile::LinkAsFinal() {
    CheckFault(FileOperation::Rename, finalPath_, 0);
    if (!native::LinkUnnamed(file_.NativeHandle(), finalPath_))
        return false; // something has that name: it is replaced the usual way
    unnamed_ = false;
    try {
        file_.Close();
    } catch (...) {
        native::Delete(finalPath_);
        throw;
    }
    return true;
}

void OutputFile::KeepModeOfReplaced() noexcept {
    if (!file_.IsOpen())
        return;
    native::KeepModeOf(finalPath_, file_.NativeHandle(), modeLimit_);
    if (executable_)
        native::AddExecuteBits(file_.NativeHandle());
}

void OutputFile::MarkExecutable() noexcept {
    executable_ = true;
    if (file_.IsOpen())
        native::AddExecuteBits(file_.NativeHandle());
}

void OutputFile::Commit(FolderSync folder) {
    try {
        KeepModeOfReplaced();
        // The bytes reach the disk before the name does: a power cut then leaves the earlier
        // file or the whole new one under the name, never an empty or torn one.
        if (SyncOutputs() && !flushed_)
            file_.SyncData();
        // A file without a name takes its final one in a single step when nothing has that
        // name (the link never replaces anything); otherwise it gets a temporary name first
        // and replaces what is there.
        if (!(unnamed_ && LinkAsFinal())) {
            NameTemporary();
            file_.Close();
            if (const int refusal = native::ReplaceRefusal(finalPath_))
                ThrowFileError(finalPath_, refusal);
            MoveFileReplacing(temporaryPath_, finalPath_);
            ForgetTemporary(std::exchange(slot_, -1));
            temporaryPath_.clear();
        }
    } catch (...) {
        Discard();
        throw;
    }
    // The file is in place; a failure to flush its name now fails the job, the file stays.
    if (folder == FolderSync::Now)
        SyncFolder(ExtractFilePath(finalPath_));
}

void OutputFile::Discard() noexcept {
    // A file without a name goes with its handle.
    file_.CloseQuietly();
    unnamed_ = false;
    if (!temporaryPath_.empty()) {
        DeleteFileQuietly(temporaryPath_);
        temporaryPath_.clear();
    }
    ForgetTemporary(std::exchange(slot_, -1));
}

std::string ReadWholeFile(const std::string& path, std::int64_t maxBytes) {
    File file(path, File::Mode::Read);
    const auto tooLarge = [&] {
        throw FileError(path, "larger than the " + std::to_string(maxBytes) +
                                  " bytes such a file may hold");
    };
    if (file.Size() > maxBytes)
        tooLarge();
    std::string bytes;
    std::vector<char> block(64 * 1024);
    while (const std::size_t got = file.Read(block.data(), block.size())) {
        bytes.append(block.data(), got);
        // Also a file whose size says little (one that grows, or one of /proc).
        if (static_cast<std::int64_t>(bytes.size()) > maxBytes)
            tooLarge();
    }
    file.Close();
    return bytes;
}

void WriteOutputFile(const std::string& path, std::string_view bytes) {
    OutputFile out;
    out.Create(path);
    out.Stream().Write(bytes.data(), bytes.size());
    out.Commit();
}

std::int64_t FileSizeOf(const std::string& path) {
    std::int64_t size = -1;
    return native::KindOf(path, &size) == native::PathKind::File ? size : -1;
}

bool IsDirectory(const std::string& path) {
    return native::KindOf(path) == native::PathKind::Folder;
}

bool FileExists(const std::string& path) {
    return native::KindOf(path) == native::PathKind::File;
}

bool IsSpecialFile(const std::string& path) {
    return native::KindOf(path) == native::PathKind::Other;
}

bool PathExists(const std::string& path) {
    return native::KindOfEntry(path) != native::EntryKind::Missing;
}

std::string MissingPathMessage(const std::string& path) {
#ifndef _WIN32
    // Windows names reach any length through the long-path prefix; its codes are not errno's.
    std::error_code ec;
    (void)std::filesystem::symlink_status(ToPath(path), ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        return FileError(path, ec.message(), ec.value()).what();
#endif
    return FileError(path, std::generic_category().message(ENOENT), ENOENT).what();
}

bool SameFile(const std::string& a, const std::string& b) {
    return native::SameFile(a, b);
}

void MoveFileReplacing(const std::string& from, const std::string& to) {
    CheckFault(FileOperation::Rename, to, 0);
    native::Rename(from, to);
}

bool DeleteFileQuietly(const std::string& path) {
    return native::Delete(path);
}

std::uint32_t ModeLimitOf(const std::string& path) {
    return native::ModeLimit(path, true);
}

std::uint32_t ModeLimitOf(const File& source) {
    return source.IsOpen() ? native::ModeLimit(source.NativeHandle()) : kAnyMode;
}

} // namespace trevo
