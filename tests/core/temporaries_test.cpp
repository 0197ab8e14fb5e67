// Temporaries that a job leaves when it does not end normally: an output has no name at all
// where the system allows it, a named temporary tells its owner, a later job in its folder
// removes those of ended processes of this host and no others, and a forced end removes the
// ones the program knows.
#include "platform/temporaries.h"

#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace trevo::test {
namespace {

TEST(TemporaryOwnerTest, TellsTheOwnerOfATemporaryAndOfNothingElse) {
    const std::string mine = TemporaryOwnerTag();
    EXPECT_EQ(OwnerTagOf(".a.txt.lof.trevo-" + mine + "-AbC123"), mine);
    EXPECT_EQ(OwnerTagOf(".x.trevo-h0123abcdp42s7-zzzzzz"), "h0123abcdp42s7");
    for (const char* other :
         {"a.txt", ".a.txt.lof.trevo-AbC123", ".x.trevo-old-0123abcd", ".x.trevo-commit-0123abcd",
          ".x.trevo-h0123abcdp42s7-zz", ".x.trevo-hXYZ3abcdp42s7-zzzzzz",
          "x.trevo-h0123abcdp42s7-zzzzzz", ".x.trevo-h0123abcdpxs7-zzzzzz"})
        EXPECT_EQ(OwnerTagOf(other), "") << other;
}

// Threads that name temporaries and end, as the window's job threads do: every thread sees
// the process's own tag, and its end frees nothing twice (the Windows runtime crashed here
// when a thread's own storage had a destructor).
TEST(TemporaryOwnerTest, ThreadsThatNamedTemporariesEndCleanly) {
    TempDir dir;
    const std::string mine = TemporaryOwnerTag();
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> seen(4);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < seen.size(); ++t)
            threads.emplace_back([&, t] {
                OutputFile out;
                out.Create(dir.Path("t" + std::to_string(t) + ".bin"));
                seen[t] = TemporaryOwnerTag();
                out.Discard();
            });
        for (std::thread& thread : threads)
            thread.join();
        for (const std::string& tag : seen)
            EXPECT_EQ(tag, mine);
    }
}

TEST(UnnamedOutputTest, HasNoNameUntilItIsCommitted) {
    TempDir dir;
    OutputFile out;
    out.Create(dir.Path("result.bin"));
    out.Stream().Write("abc", 3);
#ifdef __linux__
    // A job killed now leaves nothing in the folder.
    EXPECT_TRUE(NamesIn(dir.Folder()).empty());
#endif
    out.Commit();
    EXPECT_EQ(NamesIn(dir.Folder()), std::vector<std::string>{"result.bin"});
    EXPECT_EQ(ReadAll(dir.Path("result.bin")), "abc");
}

// From a forced end on, the list keeps every path it may still be reading: the process is
// about to end. Each such test runs in a child process of its own where one can be made, so
// that this one goes on forgetting (and freeing) temporaries as usual.
void AsAForcedEnd(const std::function<void()>& body) {
#ifndef _WIN32
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's checks failed";
#else
    body();
#endif
}

TEST(RememberedTemporariesTest, AForcedEndRemovesThoseStillRemembered) {
    AsAForcedEnd([] {
        TempDir dir;
        const std::string kept = dir.Write("kept", "");
        const std::string gone = dir.Write("gone", "");
        const int forgotten = RememberTemporary(kept);
        const int remembered = RememberTemporary(gone);
        ASSERT_GE(forgotten, 0);
        ASSERT_GE(remembered, 0);
        ForgetTemporary(forgotten);
        RemoveRememberedTemporaries();
        ForgetTemporary(remembered);
        EXPECT_EQ(NamesIn(dir.Folder()), std::vector<std::string>{"kept"});
    });
}

// More than any fixed list would hold, over several blocks of slots, some forgotten and
// their slots taken again: a forced end removes exactly those still remembered.
TEST(RememberedTemporariesTest, AForcedEndRemovesEveryOneHoweverMany) {
    AsAForcedEnd([] {
        TempDir dir;
        std::vector<std::string> kept, gone;
        std::vector<int> slots;
        for (int i = 0; i < 1200; ++i) {
            const std::string path = dir.Write("t" + std::to_string(i), "");
            slots.push_back(RememberTemporary(path));
            ASSERT_GE(slots.back(), 0) << path;
            (i % 3 == 0 ? kept : gone).push_back(path);
        }
        for (std::size_t i = 0; i < slots.size(); i += 3)
            ForgetTemporary(slots[i]);
        for (int i = 0; i < 500; ++i) {
            const std::string path = dir.Write("u" + std::to_string(i), "");
            ASSERT_GE(RememberTemporary(path), 0) << path;
            gone.push_back(path);
        }
        RemoveRememberedTemporaries();
        for (const std::string& path : gone)
            EXPECT_FALSE(PathExists(path)) << path;
        for (const std::string& path : kept)
            EXPECT_TRUE(PathExists(path)) << path;
    });
}

TEST(TemporaryNameTest, TellsATemporaryOfAFinalNameFromAnyOtherName) {
    TempDir dir;
    const std::string longName = std::string(250, 'n') + ".lof";
    for (const std::string& final : {std::string("a.txt.lof"), longName}) {
        File file;
        const std::string made = ExtractFileName(CreateTemporaryFor(dir.Path(final), file));
        file.Close();
        EXPECT_TRUE(IsTemporaryNameOf(made, final)) << made;
        // Another process's, of this program (a shorter owner leaves room for more of a long
        // name).
        const std::string other = TemporaryNameStem(final, "h0123abcdp42s7") + "AbC123";
        EXPECT_TRUE(IsTemporaryNameOf(other, final)) << other;
        EXPECT_FALSE(IsTemporaryNameOf(other.substr(0, 2) + other.substr(3), final)) << other;
        EXPECT_FALSE(IsTemporaryNameOf(made, "b" + final)) << made;
        EXPECT_FALSE(IsTemporaryNameOf(made + "x", final)) << made;
        EXPECT_FALSE(IsTemporaryNameOf(made.substr(1), final)) << made;
    }
    for (const char* other :
         {"a.txt.lof", ".a.txt.lof.trevo-AbC123", ".a.txt.lof.trevo-old-0123abcd",
          ".a.txt.lof.trevo-h0123abcdp42s7-AbC/23", "../a.txt.lof",
          ".b.lof.trevo-h0123abcdp42s7-AbC123"})
        EXPECT_FALSE(IsTemporaryNameOf(other, "a.txt.lof")) << other;
}

#ifndef _WIN32
// The owner tag of a process of this host that has ended: a child that ran and was reaped.
std::string EndedOwnerTag() {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string& tag = TemporaryOwnerTag();
        if (::write(ends[1], tag.data(), tag.size()) < 0)
            ::_exit(1);
        ::_exit(0);
    }
    ::close(ends[1]);
    char text[128] = {};
    const ssize_t got = ::read(ends[0], text, sizeof text - 1);
    ::close(ends[0]);
    ::waitpid(child, nullptr, 0);
    return std::string(text, got > 0 ? static_cast<std::size_t>(got) : 0);
}

TEST(EndedProcessTemporariesTest, AreRemovedAndOnlyThey) {
    TempDir dir;
    const std::string ended = EndedOwnerTag();
    ASSERT_FALSE(ended.empty());
    const std::string mine = TemporaryOwnerTag();
    // A process of another host, whose state cannot be asked here.
    const std::string otherHost = "h" + std::string(8, mine[1] == '0' ? '1' : '0') + "p1s1";
    dir.Write(".a.lof.trevo-" + ended + "-AAAAAA", "left by a killed job");
    dir.Write(".b.lof.trevo-" + mine + "-BBBBBB", "this job's");
    dir.Write(".c.lof.trevo-" + otherHost + "-CCCCCC", "another host's");
    dir.Write(".d.lof.trevo-XXXXXX", "an older program's");
    dir.Write("e.txt", "the user's");
    std::filesystem::create_directory(ToPath(dir.Path(".f.trevo-" + ended + "-FFFFFF")));
    RemoveTemporariesOfEndedProcesses(dir.Folder());
    const std::vector<std::string> left = NamesIn(dir.Folder());
    EXPECT_EQ(left, (std::vector<std::string>{
                        ".b.lof.trevo-" + mine + "-BBBBBB", ".c.lof.trevo-" + otherHost + "-CCCCCC",
                        ".d.lof.trevo-XXXXXX", ".f.trevo-" + ended + "-FFFFFF", "e.txt"}));
}
#endif

} // namespace
} // namespace trevo::test
