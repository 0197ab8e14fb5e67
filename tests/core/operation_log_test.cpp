// The operation log: the line format, the file that holds one job, CR LF line ends, and the
// conversion of messages to a narrow code page.
#include "temp_dir.h"

#include "app/operation_log.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace trevo::test {
namespace {

// "Ένωση ολοκληρώθηκε" (Join done, in Greek) in UTF-8.
const std::string kGreekUtf8 = "\xCE\x88\xCE\xBD\xCF\x89\xCF\x83\xCE\xB7 "
                               "\xCE\xBF\xCE\xBB\xCE\xBF\xCE\xBA\xCE\xBB\xCE\xB7\xCF\x81\xCF\x8E"
                               "\xCE\xB8\xCE\xB7\xCE\xBA\xCE\xB5";
// The same text in ISO-8859-7.
const std::string kGreekIso = "\xB8\xED\xF9\xF3\xE7 "
                              "\xEF\xEB\xEF\xEA\xEB\xE7\xF1\xFE\xE8\xE7\xEA\xE5";

TEST(FormatLogLine, FixedTimeGivesTheDocumentedLine) {
    // Tests run in the C locale, whose time separator is the colon.
    ASSERT_EQ(LocaleTimeSeparator(), ":");
    const LogTime t{2013, 5, 4, 14, 3, 5, 7};
    EXPECT_EQ(FormatLogLine("Join done", t), "[2013-05-04 14:03:05.007] : Join done");
}

TEST(FormatLogLine, EveryFieldIsZeroPadded) {
    EXPECT_EQ(FormatLogLine("x", LogTime{2001, 1, 2, 3, 4, 5, 0}), "[2001-01-02 03:04:05.000] : x");
    EXPECT_EQ(FormatLogLine("", LogTime{1999, 12, 31, 23, 59, 59, 999}),
              "[1999-12-31 23:59:59.999] : ");
    EXPECT_EQ(FormatLogLine("y", LogTime{987, 10, 10, 0, 0, 0, 10}),
              "[0987-10-10 00:00:00.010] : y");
}

TEST(FormatLogLine, ReadsTheClock) {
    const std::string line = FormatLogLine("Split done");
    EXPECT_TRUE(std::regex_match(
        line, std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] : Split done)")))
        << line;
    const LogTime now = LocalTimeNow();
    EXPECT_GE(now.year, 2020);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    EXPECT_TRUE(now.millisecond >= 0 && now.millisecond <= 999);
}

TEST(FormatLogLine, TheTimeSeparatorStandsBetweenTheTimeFieldsOnly) {
    const LogTime t{2013, 5, 4, 14, 3, 5, 7};
    EXPECT_EQ(FormatLogLine("m", t, "."), "[2013-05-04 14.03.05.007] : m");
    EXPECT_EQ(FormatLogLine("m", t, ":"), "[2013-05-04 14:03:05.007] : m");
}

#ifndef _WIN32
// The separator comes from the locale's time format: Finnish writes 14.03.05.
TEST(FormatLogLine, FinnishLocaleSeparatesTheTimeWithFullStops) {
    TempDir dir;
    const std::string build =
        "localedef -i fi_FI -f UTF-8 " + dir.Path("fi_FI.UTF-8") + " >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0)
        GTEST_SKIP() << "cannot build the fi_FI.UTF-8 locale (localedef, locales package)";
    const std::string saved = std::setlocale(LC_TIME, nullptr);
    ::setenv("LOCPATH", dir.Folder().c_str(), 1);
    const char* finnish = std::setlocale(LC_TIME, "fi_FI.UTF-8");
    const std::string separator = finnish ? DetectTimeSeparator() : "";
    std::setlocale(LC_TIME, saved.c_str());
    ::unsetenv("LOCPATH");
    ASSERT_NE(finnish, nullptr);
    EXPECT_EQ(separator, ".");
}
#endif

class OperationLogTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::string path = dir.Path("a.txt.lof.log");
};

TEST_F(OperationLogTest, LinesEndWithCrLf) {
    OperationLog log;
    log.Open(path);
    EXPECT_TRUE(log.IsOpen());
    EXPECT_EQ(ReadAll(path), ""); // created empty, no header
    log.Write("Start creating /d/a.txt.lof");
    log.Write("Join done");
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    const std::string text = ReadAll(path);
    static const std::string stamp = R"(\[\d{4}-\d\d-\d\d \d\d.\d\d.\d\d\.\d{3}\] : )";
    EXPECT_TRUE(std::regex_match(
        text, std::regex(stamp + "Start creating /d/a.txt.lof\r\n" + stamp + "Join done\r\n")))
        << text;
}

TEST_F(OperationLogTest, OpenEmptiesTheFileOfAnEarlierJob) {
    WriteAll(path, "lines of an earlier job\r\n");
    OperationLog first;
    first.Open(path);
    EXPECT_EQ(ReadAll(path), "");
    first.Write("first job");
    first.Close();
    ASSERT_NE(ReadAll(path).find("first job"), std::string::npos);

    OperationLog second;
    second.Open(path);
    second.Write("second job");
    second.Close();
    const std::string text = ReadAll(path);
    EXPECT_EQ(text.find("first job"), std::string::npos);
    EXPECT_NE(text.find("second job"), std::string::npos);
}

// "ln notes.txt out/Extraction.log" must not make the next job's log overwrite notes.txt.
TEST_F(OperationLogTest, AHardLinkAtTheLogsNameIsReplacedNotWrittenThrough) {
    const std::string notes = dir.Write("notes.txt", "my own notes\n");
    std::error_code ec;
    std::filesystem::create_hard_link(ToPath(notes), ToPath(path), ec);
    if (ec)
        GTEST_SKIP() << "no hard links here: " << ec.message();
    OperationLog log;
    log.Open(path);
    log.Write("Split done");
    log.Close();
    EXPECT_EQ(ReadAll(notes), "my own notes\n");
    EXPECT_NE(ReadAll(path).find("] : Split done\r\n"), std::string::npos) << ReadAll(path);
}

TEST_F(OperationLogTest, WritingWhenNotOpenDoesNothing) {
    OperationLog log;
    log.Write("nowhere");
    log.Close(); // closing a log that was never opened is harmless
    EXPECT_FALSE(FileExists(path));

    WriteAll(path, "untouched");
    log.Write("still nowhere");
    EXPECT_EQ(ReadAll(path), "untouched");

    log.Open(path);
    log.Write("one");
    log.Close();
    log.Write("after close");
    const std::string text = ReadAll(path);
    EXPECT_NE(text.find("one\r\n"), std::string::npos);
    EXPECT_EQ(text.find("after close"), std::string::npos);
}

TEST_F(OperationLogTest, OpenInAMissingFolderRaisesFileError) {
    const std::string missing = dir.Path("no-such-folder/Split.log");
    OperationLog log;
    try {
        log.Open(missing);
        FAIL() << "expected a FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(e.Path(), missing);
        EXPECT_FALSE(e.SystemText().empty());
    }
    EXPECT_FALSE(log.IsOpen());
    log.Write("ignored");
}

TEST_F(OperationLogTest, OpenOnAFolderRaisesFileError) {
    OperationLog log;
    EXPECT_THROW(log.Open(dir.Folder()), FileError);
}

TEST_F(OperationLogTest, MessageIsWrittenInTheSystemCodePage) {
    OperationLog log;
    log.Open(path);
    log.Write(kGreekUtf8);
    log.Close();
    const std::string text = ReadAll(path);
#ifdef _WIN32
    // A single-byte ANSI code page: one byte for each of the 18 characters.
    const std::size_t expected = 18 + 2;
    ASSERT_GE(text.size(), expected);
    EXPECT_EQ(text.substr(text.size() - expected).find("\xCE"), std::string::npos);
#else
    // The tests run in a UTF-8 (or the C) locale: the text stays UTF-8. A real 8-bit locale
    // is tried with the program itself (the end-to-end tests).
    const std::string expected = kGreekUtf8 + "\r\n";
    ASSERT_GE(text.size(), expected.size());
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
#endif
}

#ifndef _WIN32

TEST(ConvertFromUtf8, GreekBecomesIso8859_7Bytes) {
    EXPECT_EQ(ConvertFromUtf8(kGreekUtf8, "ISO-8859-7"), kGreekIso);
    EXPECT_EQ(ConvertFromUtf8("Join done", "ISO-8859-7"), "Join done");
    // Upper-case alphabet: Α is C1, Ω is D9.
    EXPECT_EQ(ConvertFromUtf8("\xCE\x91\xCE\xA9", "ISO-8859-7"), "\xC1\xD9");
}

TEST(ConvertFromUtf8, CharactersTheCharsetLacksBecomeQuestionMarks) {
    // ñ (2 bytes), 中 (3 bytes), 😀 (4 bytes): one '?' each.
    EXPECT_EQ(ConvertFromUtf8("a\xC3\xB1"
                              "b\xE4\xB8\xAD"
                              "c\xF0\x9F\x98\x80"
                              "d",
                              "ISO-8859-7"),
              "a?b?c?d");
    EXPECT_EQ(ConvertFromUtf8("\xCE\xB1\xE4\xB8\xAD\xCE\xB2", "ISO-8859-7"), "\xE1?\xE2");
}

TEST(ConvertFromUtf8, BrokenUtf8BecomesQuestionMarks) {
    EXPECT_EQ(ConvertFromUtf8("a\xFF"
                              "b",
                              "ISO-8859-7"),
              "a?b");
    // A sequence cut off at the end of the text.
    EXPECT_EQ(ConvertFromUtf8("a\xCE", "ISO-8859-7"), "a?");
    EXPECT_EQ(ConvertFromUtf8("a\xE4\xB8", "ISO-8859-7"), "a?");
    // A lead byte whose sequence is broken off by plain characters: they are kept.
    EXPECT_EQ(ConvertFromUtf8("\xE4"
                              "AB",
                              "ISO-8859-7"),
              "?AB");
    EXPECT_EQ(ConvertFromUtf8("\xF0\x9F"
                              "x\xCE\xB1",
                              "ISO-8859-7"),
              "?x\xE1");
    EXPECT_EQ(ConvertFromUtf8("\xCE"
                              "\xCE\xB1",
                              "ISO-8859-7"),
              "?\xE1");
}

TEST(ConvertFromUtf8, LongTextIsConvertedWhole) {
    std::string utf8, iso;
    for (int i = 0; i < 1000; ++i) {
        utf8 += kGreekUtf8;
        iso += kGreekIso;
    }
    EXPECT_EQ(ConvertFromUtf8(utf8, "ISO-8859-7"), iso);
}

TEST(ConvertFromUtf8, Utf8AndTheCLocaleLeaveTheTextUnchanged) {
    for (const char* codeset : {"UTF-8", "utf-8", "UTF8", "ANSI_X3.4-1968", ""})
        EXPECT_EQ(ConvertFromUtf8(kGreekUtf8, codeset), kGreekUtf8) << codeset;
    // The test process runs in the C locale.
    EXPECT_EQ(ToSystemCodePage(kGreekUtf8), kGreekUtf8);
    EXPECT_EQ(ConvertFromUtf8("", "ISO-8859-7"), "");
}

#endif

} // namespace
} // namespace trevo::test
