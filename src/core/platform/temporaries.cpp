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
#include <system_error>

namespace trevo {
namespace {

constexpr std::string_view kTail = ".trevo-h";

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

// The list of named temporaries for a forced end: fixed slots, so that a signal handler can
// walk it without allocating or locking. A slot is free (0), being filled (1) or holds a path
// (2).
constexpr std::size_t kSlots = 128;
constexpr std::size_t kPathBytes = 4096;
std::array<std::atomic<int>, kSlots> slotState{};
char slotPath[kSlots][kPathBytes];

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
    if (path.size() >= kPathBytes)
        return -1;
    for (std::size_t i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (!slotState[i].compare_exchange_strong(expected, 1))
            continue;
        std::memcpy(slotPath[i], path.c_str(), path.size() + 1);
        slotState[i].store(2);
        return static_cast<int>(i);
    }
    return -1;
}

void ForgetTemporary(int slot) noexcept {
    if (slot >= 0 && static_cast<std::size_t>(slot) < kSlots)
        slotState[static_cast<std::size_t>(slot)].store(0);
}

void RemoveRememberedTemporaries() noexcept {
    for (std::size_t i = 0; i < kSlots; ++i)
        if (slotState[i].load() == 2)
            native::DeleteNow(slotPath[i]);
}

} // namespace trevo
