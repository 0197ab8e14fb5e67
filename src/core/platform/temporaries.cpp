#include "platform/temporaries.h"

#include "platform/file_io_native.h"
#include "platform/platform_text.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

namespace trevo {
namespace {

constexpr std::string_view kTail = ".trevo-h";
// The random letters and digits at the end of a temporary's name.
constexpr std::size_t kSuffixBytes = 6;

std::string HostDigest() {
    std::uint32_t hash = 2166136261u;
    for (const char c : native::HostName()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(hash));
    return digits;
}

bool IsDecimal(std::string_view text) {
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::uint64_t DecimalOf(std::string_view text) {
    std::uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The list of named temporaries for a forced end, which a signal handler walks with atomic
// loads alone. A slot holds its own copy of a path, or nothing when it is free. The slots
// come in blocks chained one after the other; a block is made outside the handler, joins the
// chain whole with one store and is never freed, so the chain only grows and the handler
// never meets memory that is being given back.
constexpr std::size_t kBlockSlots = 256;

struct SlotBlock {
    std::array<std::atomic<const char*>, kBlockSlots> paths{};
    std::atomic<SlotBlock*> next{nullptr};
};
static_assert(std::atomic<const char*>::is_always_lock_free &&
                  std::atomic<SlotBlock*>::is_always_lock_free,
              "the handler may only touch lock-free atomics");

constinit SlotBlock firstBlock;

// Set once a forced end walks the list: from then on a forgotten path's copy is kept, since
// the handler (on another thread, as on Windows) may be reading it.
constinit std::atomic<int> removing{0};

// What remembering and forgetting share, under a lock of their own that the handler never
// takes: the blocks after the first, the slots handed out so far and those free again. Made
// once and never destroyed, so that a thread that forgets a temporary while the process
// ends finds it still there.
struct SlotBook {
    std::mutex lock;
    std::vector<SlotBlock*> moreBlocks;
    std::size_t used = 0;
    std::vector<std::size_t> free;

    std::atomic<const char*>& Slot(std::size_t slot) {
        SlotBlock& block = slot < kBlockSlots ? firstBlock : *moreBlocks[slot / kBlockSlots - 1];
        return block.paths[slot % kBlockSlots];
    }
};

SlotBook& Book() {
    static SlotBook* const book = new SlotBook;
    return *book;
}

// A slot for a new path: a free one, or the next one, in a new block when the last is full.
std::size_t TakeSlot(SlotBook& book) {
    if (!book.free.empty()) {
        const std::size_t slot = book.free.back();
        book.free.pop_back();
        return slot;
    }
    if (book.used == (book.moreBlocks.size() + 1) * kBlockSlots) {
        book.moreBlocks.reserve(book.moreBlocks.size() + 1);
        SlotBlock* const block = new SlotBlock;
        SlotBlock* const last = book.moreBlocks.empty() ? &firstBlock : book.moreBlocks.back();
        book.moreBlocks.push_back(block);
        last->next.store(block);
    }
    return book.used++;
}

} // namespace

std::string TemporaryOwnerTag() {
    // Made again in a child process made by fork, which is another owner. Kept per thread in
    // storage without a destructor: the Windows toolchain's runtime frees a thread_local
    // object's storage before running its destructor when the thread ends (a double free
    // that crashed the window's job thread).
    thread_local std::uint64_t pid = 0;
    thread_local char tag[96] = {};
    if (const std::uint64_t now = native::ProcessId(); now != pid) {
        const std::string made = "h" + HostDigest() + "p" + std::to_string(now) + "s" +
                                 std::to_string(native::ProcessStart(now));
        const std::size_t length = std::min(made.size(), sizeof tag - 1);
        made.copy(tag, length);
        tag[length] = '\0';
        pid = now;
    }
    return tag;
}

std::string_view OwnerTagOf(std::string_view fileName) {
    // ".<name>.trevo-h<8 hex>p<digits>s<digits>-XXXXXX"
    const std::size_t tail = fileName.rfind(kTail);
    if (fileName.empty() || fileName.front() != '.' || tail == std::string_view::npos ||
        fileName.size() < tail + kTail.size() + 8 + 7)
        return {};
    const std::string_view owner = fileName.substr(tail + kTail.size() - 1);
    const std::size_t dash = owner.rfind('-');
    if (dash == std::string_view::npos || owner.size() - dash - 1 != 6)
        return {};
    const std::string_view tag = owner.substr(0, dash);
    const std::size_t p = tag.find('p');
    const std::size_t s = tag.find('s');
    if (p != 9 || s == std::string_view::npos || s < p ||
        !IsDecimal(tag.substr(p + 1, s - p - 1)) || !IsDecimal(tag.substr(s + 1)))
        return {};
    for (const char c : tag.substr(1, 8))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return {};
    return tag;
}

std::string TemporaryNameStem(std::string_view finalName, std::string_view owner) {
    const std::string tail = ".trevo-" + std::string(owner) + "-";
    const std::size_t room = kMaxFileNameBytes - 1 - kSuffixBytes;
    const std::string_view kept = CutUtf8(finalName, room > tail.size() ? room - tail.size() : 0);
    return "." + std::string(kept) + tail;
}

bool IsTemporaryNameOf(std::string_view temporaryName, std::string_view finalName) {
    const std::string_view owner = OwnerTagOf(temporaryName);
    if (owner.empty())
        return false;
    const std::string stem = TemporaryNameStem(finalName, owner);
    if (temporaryName.size() != stem.size() + kSuffixBytes || !temporaryName.starts_with(stem))
        return false;
    for (const char c : temporaryName.substr(stem.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    return true;
}

void RemoveTemporariesOfEndedProcesses(const std::string& folder) {
    const std::string& mine = TemporaryOwnerTag();
    const std::string_view host = std::string_view(mine).substr(0, 9);
    std::error_code ec;
    const auto listed = ToPath(folder.empty() ? std::string(".") : folder);
    for (std::filesystem::directory_iterator it(listed, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = PathToUtf8(it->path().filename());
        const std::string_view tag = OwnerTagOf(name);
        // Only this host's processes can be asked whether they still run.
        if (tag.empty() || tag.substr(0, 9) != host || tag == mine)
            continue;
        const std::size_t s = tag.find('s');
        const std::uint64_t pid = DecimalOf(tag.substr(10, s - 10));
        const std::uint64_t start = DecimalOf(tag.substr(s + 1));
        if (native::ProcessEnded(pid, start) &&
            native::KindOfEntry(PathToUtf8(it->path())) == native::EntryKind::File)
            native::Delete(PathToUtf8(it->path()));
    }
}

int RememberTemporary(const std::string& path) noexcept {
    char* const copy = new (std::nothrow) char[path.size() + 1];
    if (!copy)
        return -1;
    std::memcpy(copy, path.c_str(), path.size() + 1);
    try {
        SlotBook& book = Book();
        const std::lock_guard guard(book.lock);
        const std::size_t slot = TakeSlot(book);
        if (slot > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            book.free.push_back(slot);
            throw std::bad_alloc();
        }
        book.Slot(slot).store(copy);
        return static_cast<int>(slot);
    } catch (...) {
        delete[] copy;
        return -1;
    }
}

void ForgetTemporary(int slot) noexcept {
    if (slot < 0)
        return;
    try {
        SlotBook& book = Book();
        const std::lock_guard guard(book.lock);
        const auto index = static_cast<std::size_t>(slot);
        if (index >= book.used)
            return;
        const char* const copy = book.Slot(index).exchange(nullptr);
        if (!copy)
            return;
        // The slot is emptied before removing is looked at, and a forced end raises removing
        // before it reads any slot: either it has not begun and finds the slot empty, or the
        // copy stays for it to read.
        if (removing.load() == 0)
            delete[] copy;
        book.free.push_back(index);
    } catch (...) {
        // The slot is not used again; nothing else depends on it.
    }
}

void RemoveRememberedTemporaries() noexcept {
    removing.fetch_add(1);
    for (const SlotBlock* block = &firstBlock; block; block = block->next.load())
        for (const std::atomic<const char*>& path : block->paths)
            if (const char* const p = path.load())
                native::DeleteNow(p);
}

} // namespace trevo
