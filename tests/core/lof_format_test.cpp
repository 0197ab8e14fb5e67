// The bytes of index entries, LOFi and LOFx files, the names of a join's outputs, the kind
// of a path, and how the index reader copes with damaged indexes.
#include "temp_dir.h"

#include "formats/lof_format.h"
#include "formats/md5.h"
#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace trevo::test {
namespace {

using namespace std::string_view_literals;

// "46 49 4C 45" -> the four bytes.
std::string Bytes(std::string_view hex) {
    std::string out;
    // -1 means no first digit is waiting. The sentinel has to lie outside 0 to 15, because 0 is a
    // real digit value: in "03" the 0 must be kept as the high half.
    int high = -1;
    for (const char c : hex) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else
            continue;
        if (high < 0) {
            high = v;
        } else {
            // Two digits make one byte: "4C" gives 4 * 16 + 12 = 76, the letter L. Characters that
            // are not hex digits were skipped before this point, so spaces may stand anywhere, and
            // an odd digit left at the end adds no byte.
            out += static_cast<char>(high * 16 + v);
            high = -1;
        }
    }
    return out;
}

// Eight bytes, lowest first, as sizes, name lengths and the LOFx trailer are stored. 58 becomes 3A
// followed by seven zero bytes, and -1 becomes eight FF bytes. It is written out by hand so that
// the expected bytes do not come from the encoder being tested.
std::string Int64Bytes(std::int64_t value) {
    std::string out(8, '\0');
    // Unsigned, so that the right shifts bring in zeros and a negative value is laid out as its
    // two's complement bits.
    auto u = static_cast<std::uint64_t>(value);
    for (auto& c : out) {
        c = static_cast<char>(u & 0xFF);
        u >>= 8;
    }
    return out;
}

// The digest of "abc" in uppercase, 32 characters. Letter case counts, since hashes are compared
// here as plain text.
const std::string kAbcHash = "900150983CD24FB0D6963F7D28E17F72";

// One record as raw bytes, fields as given (also inconsistent ones).
std::string Record(std::string_view marker, std::int64_t fileSize, std::string_view hash,
                   std::int64_t nameLength, std::string_view nameBytes) {
    // Cut or zero-padded to exactly four bytes, so a short marker such as "FIL" still leaves the
    // later fields at their offsets: size at 4, hash at 12, name length at 44, name at 52.
    std::string out(marker.substr(0, 4));
    out.resize(4, '\0');
    out += Int64Bytes(fileSize);
    std::string h(hash.substr(0, 32));
    h.resize(32, '\0');
    out += h;
    // The length is written as given and is not checked against nameBytes. This is what lets a
    // case claim 1000 bytes of name and supply two.
    out += Int64Bytes(nameLength);
    out += nameBytes;
    return out;
}

// A well-formed FILE record for the name.
std::string Good(const std::string& name, std::int64_t size = 1) {
    // The folder part does not reach the record; the name is stored with a closing zero byte.
    // Good("a") is therefore 52 + 2 = 54 bytes long. The size is a bare claim, with no data behind
    // it.
    return EncodeEntry(MakeEntry("/some/folder/" + name, size, kAbcHash));
}

// Keeps order and duplicates, so comparing the result checks the sequence of the records as well
// as which ones were read.
std::vector<std::string> Names(const std::vector<TFileIndex>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.NameText());
    return out;
}

// data + index + trailer(T = index length)
std::string Lofx(const std::string& data, const std::string& index) {
    // The trailer counts the index bytes alone, neither the data nor its own eight bytes. With 3
    // bytes of data and an index of 58, the trailer holds 58 and the file is 69 bytes long.
    return data + index + Int64Bytes(static_cast<std::int64_t>(index.size()));
}

// Reads the way a caller with a path does: the extension picks the kind, the kind decides where
// the index lies, and that area is read. The callback returns true to let the reading go on; if
// blocks is given, it is raised by one per call and is not reset first.
std::vector<TFileIndex> ReadContainer(const std::string& path, int* blocks = nullptr) {
    File in(path, File::Mode::Read);
    const IndexArea area = LocateIndex(in, KindOfPath(path));
    return ReadIndex(in, area, [&] {
        if (blocks)
            ++*blocks;
        return true;
    });
}

// ---- The worked example: a.txt holding abc ----------------------------------------------

const std::string kAbcEntry = Bytes("46 49 4C 45"
                                    "03 00 00 00 00 00 00 00"
                                    "39 30 30 31 35 30 39 38 33 43 44 32 34 46 42 30"
                                    "44 36 39 36 33 46 37 44 32 38 45 31 37 46 37 32"
                                    "06 00 00 00 00 00 00 00"
                                    "61 2E 74 78 74 00");

TEST(LofFormat, WorkedExampleEntryIsByteForByte) {
    // 4 marker + 8 size + 32 hash + 8 name length + 6 name = 58. The name takes 6 bytes because
    // "a.txt" is stored with its closing zero.
    ASSERT_EQ(kAbcEntry.size(), 58u);
    ASSERT_EQ(Md5::HashTextOf("abc"), kAbcHash);
    const TFileIndex entry = MakeEntry("/data/a.txt", 3, Md5::HashTextOf("abc"));
    EXPECT_EQ(entry.MarkerText(), "FILE");
    EXPECT_EQ(entry.FileSize, 3);
    EXPECT_EQ(entry.HashText(), kAbcHash);
    EXPECT_EQ(entry.NameLength, 6);
    // The explicit length 6 keeps the closing zero in the expected string; built from the literal
    // alone, it would stop at "a.txt".
    EXPECT_EQ(entry.Name, std::string("a.txt\0", 6));
    EXPECT_EQ(entry.NameText(), "a.txt");
    EXPECT_EQ(EncodeEntry(entry), kAbcEntry);
}

TEST(LofFormat, WorkedExampleWithoutHashingHoldsThirtyTwoZeroDigits) {
    const std::string bytes = EncodeEntry(MakeEntry("/data/a.txt", 3, kNoHash));
    ASSERT_EQ(bytes.size(), 58u);
    // 0x30 is the character '0', so an entry without a hash holds 32 digits of text and not 32
    // zero bytes. The field starts at 12, after the marker and the size, and ends at 44, where the
    // name length begins.
    EXPECT_EQ(bytes.substr(12, 32), std::string(32, '\x30'));
    EXPECT_EQ(bytes.substr(0, 12), kAbcEntry.substr(0, 12));
    EXPECT_EQ(bytes.substr(44), kAbcEntry.substr(44));
}

TEST(LofFormat, WorkedExampleLofiIsTheOneEntry) {
    TempDir dir;
    const std::string source = dir.Write("a.txt", "abc");
    const std::string lof = LofPathFor(source);
    const std::string lofi = LofiPathFor(lof);
    EXPECT_EQ(lof, dir.Path("a.txt.lof"));
    EXPECT_EQ(lofi, dir.Path("a.txt.lofi"));
    {
        // The inner block ends the writing File before the same path is read back below.
        File out(lofi, File::Mode::Create);
        WriteEntry(out, MakeEntry(source, FileSizeOf(source), kAbcHash));
        out.Close();
    }
    EXPECT_EQ(ReadAll(lofi), kAbcEntry);
    // A LOFi holds entries alone, and its data lies in the LOF beside it. For a LOFx the data file
    // is the LOFx itself.
    EXPECT_EQ(DataFileOf(lofi), lof);

    const auto entries = ReadContainer(lofi);
    // ASSERT rather than EXPECT: the lines below index into entries, so the test has to stop here
    // if the count is wrong.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].NameText(), "a.txt");
    EXPECT_EQ(entries[0].FileSize, 3);
    EXPECT_EQ(entries[0].HashText(), kAbcHash);
    EXPECT_EQ(EncodeEntry(entries[0]), kAbcEntry);
}

TEST(LofFormat, WorkedExampleLofxIs69Bytes) {
    TempDir dir;
    const std::string source = dir.Write("a.txt", "abc");
    const std::string lofx = LofxPathFor(LofPathFor(source));
    EXPECT_EQ(lofx, dir.Path("a.txt.lofx"));
    // The trailer is spelled out as bytes, 3A being 58, and then compared with what Lofx builds.
    // That checks the helper the later tests rely on.
    const std::string bytes =
        "abc" + EncodeEntry(MakeEntry(source, 3, kAbcHash)) + Bytes("3A 00 00 00 00 00 00 00");
    ASSERT_EQ(bytes.size(), 69u);
    EXPECT_EQ(bytes, Lofx("abc", kAbcEntry));
    WriteAll(lofx, bytes);

    File in(lofx, File::Mode::Read);
    const IndexArea area = LocateIndex(in, ContainerKind::Lofx);
    // The end is the file size less the trailer, 69 - 8 = 61, and the start is the end less the
    // trailer's value, 61 - 58 = 3. The end is exclusive.
    EXPECT_EQ(area.start, 3);
    EXPECT_EQ(area.end, 61);
    const auto entries = ReadIndex(in, area);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].NameText(), "a.txt");
    EXPECT_EQ(entries[0].FileSize, 3);
    EXPECT_EQ(entries[0].HashText(), kAbcHash);
    EXPECT_EQ(DataFileOf(lofx), lofx);
}

// ---- Entries -------------------------------------------------------------------------------

TEST(LofFormat, ZeroByteFileHasAnEntryAndNoData) {
    TempDir dir;
    const std::string index = EncodeEntry(MakeEntry("/d/empty.bin", 0, Md5::HashTextOf(""))) +
                              EncodeEntry(MakeEntry("/d/a.txt", 3, kAbcHash));
    const std::string lofx = dir.Write("set.lofx", Lofx("abc", index));
    // The data area holds just "abc", which belongs to the second entry; the first takes no bytes
    // of it but still has to be listed, and first.
    const auto entries = ReadContainer(lofx);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].NameText(), "empty.bin");
    EXPECT_EQ(entries[0].FileSize, 0);
    EXPECT_EQ(entries[0].HashText(), kEmptyInputHash);
    EXPECT_EQ(entries[1].FileSize, 3);
}

TEST(LofFormat, NonAsciiNameIsStoredAsUtf8AndCountedInBytes) {
    const std::string name = "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC "
                             "\xC3\xB1\xE4\xB8\xAD.txt"; // "Ελληνικά ñ中.txt"
    const TFileIndex entry = MakeEntry("/d/" + name, 5, kAbcHash);
    EXPECT_EQ(entry.NameLength, static_cast<std::int64_t>(name.size()) + 1);
    // Eight Greek letters of 2 bytes, a space, 2 bytes, 3 bytes and ".txt" make 16 + 1 + 2 + 3 + 4
    // = 26, and the closing zero makes 27. Counting characters instead would give a smaller number
    // and cut the name.
    EXPECT_EQ(entry.NameLength, 27);
    const std::string bytes = EncodeEntry(entry);
    EXPECT_EQ(bytes.substr(44, 8), Int64Bytes(27));
    EXPECT_EQ(bytes.substr(52), name + '\0');
    const auto entries = ReadIndexBytes(bytes);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].NameText(), name);
}

TEST(LofFormat, DuplicateNamesAreKeptInOrder) {
    const std::string index = EncodeEntry(MakeEntry("/one/a.txt", 1, kAbcHash)) +
                              EncodeEntry(MakeEntry("/two/a.txt", 2, kNoHash)) +
                              EncodeEntry(MakeEntry("/three/b.txt", 3, kAbcHash)) +
                              EncodeEntry(MakeEntry("/four/a.txt", 4, kAbcHash));
    const auto entries = ReadIndexBytes(index);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"a.txt", "a.txt", "b.txt", "a.txt"}));
    // The sizes 1 to 4 tell the three entries called a.txt apart, which their names cannot do.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(entries[i].FileSize, i + 1);
    EXPECT_EQ(entries[1].HashText(), kNoHash);
}

TEST(LofFormat, SizesAbove4GiBAndTextsAreKeptAsStored) {
    // Needs more than 32 bits, so a size narrowed anywhere between encoding and reading would come
    // back changed.
    const std::int64_t big = 5'000'000'000'123;
    const std::string lower = "900150983cd24fb0d6963f7d28e17f72";
    const auto entries = ReadIndexBytes(EncodeEntry(MakeEntry("x", big, lower)));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].FileSize, big);
    // Stored as it was: a lowercase digest stays lowercase and so does not match.
    EXPECT_EQ(entries[0].HashText(), lower);
    EXPECT_NE(entries[0].HashText(), kAbcHash);
}

TEST(LofFormat, FieldsAreTakenUpToTheirFirstZeroByte) {
    const std::string bytes =
        Record("FILE", 1, std::string("ABC\0DEF", 7), 6, std::string("ab\0cd\0", 6));
    const auto entries = ReadIndexBytes(bytes);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].HashText(), "ABC");
    EXPECT_EQ(entries[0].NameText(), "ab");
    // The stored name keeps its 6 bytes, inner zero and all; the cut at the first zero is made by
    // NameText.
    EXPECT_EQ(entries[0].Name.size(), 6u);
}

// ---- Names and kinds -------------------------------------------------------------------------

TEST(LofFormat, OutputNamesFollowTheFirstFile) {
    EXPECT_EQ(LofPathFor("/data/a.txt"), "/data/a.txt.lof");
    EXPECT_EQ(LofiPathFor("/data/a.txt.lof"), "/data/a.txt.lofi");
    EXPECT_EQ(LofxPathFor("/data/a.txt.lof"), "/data/a.txt.lofx");
    EXPECT_EQ(LofxPathFor(LofPathFor("/data/noext")), "/data/noext.lofx");
    // The final letter is dropped and the rest keeps its case, so SET.LOFI leads to SET.LOF and
    // not to SET.lof. That matters where file names are case-sensitive.
    EXPECT_EQ(DataFileOf("SET.LOFI"), "SET.LOF");
    EXPECT_EQ(DataFileOf("/d/x.lofi"), "/d/x.lof");
    EXPECT_EQ(DataFileOf("/d/x.LoFx"), "/d/x.LoFx");
}

// The unnamed namespace is needed: the reader's tests define another KindCase, with other fields,
// in the same trevo::test namespace.
struct KindCase {
    const char* path;
    ContainerKind kind;
};

class KindOfPathTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(KindOfPathTest, IsToldByTheExtensionAlone) {
    EXPECT_EQ(KindOfPath(GetParam().path), GetParam().kind) << GetParam().path;
}

// The None cases are near misses: a dot-less "lofi", the extension on a folder instead of the
// file, more text after it, and a trailing space. ".lofx" counts as Lofx although nothing stands
// before the dot.
INSTANTIATE_TEST_SUITE_P(
    Paths, KindOfPathTest,
    ::testing::Values(
        KindCase{"SET.LOFI", ContainerKind::Lofi}, KindCase{"/d/set.lofi", ContainerKind::Lofi},
        KindCase{"/d/set.LoFi", ContainerKind::Lofi},
        KindCase{"/d/a.txt.lofi", ContainerKind::Lofi},
        KindCase{"/d/set.LOFX", ContainerKind::Lofx}, KindCase{"/d/set.lofX", ContainerKind::Lofx},
        KindCase{".lofx", ContainerKind::Lofx}, KindCase{"/d/set.lof", ContainerKind::None},
        KindCase{"/d/set.LOF", ContainerKind::None}, KindCase{"/d/set", ContainerKind::None},
        KindCase{"/d/lofi", ContainerKind::None}, KindCase{"/a.lofi/x", ContainerKind::None},
        KindCase{"/a.lofx/", ContainerKind::None}, KindCase{"/d/set.lofi.bak", ContainerKind::None},
        KindCase{"/d/set.lofix", ContainerKind::None},
        KindCase{"/d/set.lofi ", ContainerKind::None}, KindCase{"", ContainerKind::None}));

// ---- Counting entries --------------------------------------------------------------------------

class LofxEntryCountTest : public ::testing::TestWithParam<int> {};

TEST_P(LofxEntryCountTest, NEntriesGiveExactlyN) {
    const int n = GetParam();
    TempDir dir;
    std::string data, index;
    for (int i = 0; i < n; ++i) {
        // Contents differ in length and some are empty: i = 0 gives 0 bytes, i = 1 gives 7, i = 8
        // gives 56 % 50 = 6, and i = 50 gives 0 again. The set of one entry thus has no data at
        // all.
        const std::string content = PatternBytes(static_cast<std::size_t>(i * 7 % 50), i);
        data += content;
        index += EncodeEntry(
            MakeEntry("/d/file" + std::to_string(i), content.size(), Md5::HashTextOf(content)));
    }
    const std::string lofx = dir.Write("set.lofx", Lofx(data, index));
    int blocks = 0;
    const auto entries = ReadContainer(lofx, &blocks);
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(n));
    // Asked before each block that is read, and an index this small is one block.
    EXPECT_EQ(blocks, n > 0 ? 1 : 0);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(entries[i].NameText(), "file" + std::to_string(i));

    // The same index as a LOFi.
    const std::string lofi = dir.Write("set.lofi", index);
    EXPECT_EQ(ReadContainer(lofi).size(), static_cast<std::size_t>(n));
}

// 0 covers the trailer-only file. 300 gives an index of about 18 KB, still read as a single block,
// which the block count in the test depends on; a much larger count could need more blocks.
INSTANTIATE_TEST_SUITE_P(Counts, LofxEntryCountTest, ::testing::Values(0, 1, 2, 5, 300));

TEST(LofFormat, TrailerZeroGivesNoEntries) {
    TempDir dir;
    // The data area even looks like an index; it must not be read as one.
    const std::string lofx = dir.Write("set.lofx", Lofx(Good("a") + Good("b"), ""));
    // A length of zero puts the start of the area at its end, so the two records in front of the
    // trailer stay data.
    EXPECT_TRUE(ReadContainer(lofx).empty());
    const std::string bare = dir.Write("bare.lofx", Int64Bytes(0));
    EXPECT_TRUE(ReadContainer(bare).empty());
}

TEST(LofFormat, EmptyLofiGivesNoEntries) {
    TempDir dir;
    EXPECT_TRUE(ReadContainer(dir.Write("set.lofi", "")).empty());
    EXPECT_TRUE(ReadIndexBytes("").empty());
}

// ---- Damaged indexes ---------------------------------------------------------------------------

struct DamageCase {
    const char* what;
    // Raw index bytes without a trailer, so the same case can be read from memory, as a LOFi, or
    // wrapped into a LOFx.
    std::string index;
    // The names that must come back, in order; a record that is dropped or unreadable has no place
    // here.
    std::vector<std::string> names;
};

std::vector<DamageCase> DamageCases() {
    const std::int64_t i32max = std::numeric_limits<std::int32_t>::max();
    const std::int64_t i64max = std::numeric_limits<std::int64_t>::max();
    // Good("c") after a bad record shows whether reading went on. A wrong marker with a usable
    // length is stepped over, so c is found; an unusable length leaves no way to find the next
    // record, so c is lost. The length 2^32 + 2 would become 2 if narrowed to 32 bits, exactly
    // right for "b" and its zero. The header is 52 bytes: cut at 51 it is incomplete, cut at 52 it
    // is whole but lacks its name.
    return {
        {"negative name length",
         Good("a") + Record("FILE", 1, kAbcHash, -1, "b\0"sv) + Good("c"),
         {"a"}},
        {"most negative name length",
         Good("a") + Record("FILE", 1, kAbcHash, std::numeric_limits<std::int64_t>::min(), "") +
             Good("c"),
         {"a"}},
        {"name runs one byte past the end",
         Good("a") + Record("FILE", 1, kAbcHash, 3, "b\0"sv),
         {"a"}},
        {"name runs far past the end",
         Good("a") + Record("FILE", 1, kAbcHash, 1000, "b\0"sv),
         {"a"}},
        {"huge name length (int32 max)",
         Good("a") + Record("FILE", 1, kAbcHash, i32max, "b\0"sv) + Good("c"),
         {"a"}},
        {"huge name length (2^32 + 2)",
         Good("a") + Record("FILE", 1, kAbcHash, (std::int64_t{1} << 32) + 2, "b\0"sv) + Good("c"),
         {"a"}},
        {"huge name length (int64 max)",
         Good("a") + Record("FILE", 1, kAbcHash, i64max, "b\0"sv) + Good("c"),
         {"a"}},
        {"name longer than any path (one byte over the limit)",
         Good("a") +
             Record("FILE", 1, kAbcHash, kMaxStoredNameBytes + 1,
                    std::string(static_cast<std::size_t>(kMaxStoredNameBytes), 'n') + '\0') +
             Good("c"),
         {"a"}},
        {"name at the limit",
         Good("a") +
             Record("FILE", 1, kAbcHash, kMaxStoredNameBytes,
                    std::string(static_cast<std::size_t>(kMaxStoredNameBytes) - 1, 'n') + '\0') +
             Good("c"),
         {"a", std::string(static_cast<std::size_t>(kMaxStoredNameBytes) - 1, 'n'), "c"}},
        {"name ends exactly at the end",
         Good("a") + Record("FILE", 1, kAbcHash, 2, "b\0"sv),
         {"a", "b"}},
        {"header cut short", Good("a") + Good("b").substr(0, 30), {"a"}},
        {"header cut one byte short", Good("a") + Good("b").substr(0, 51), {"a"}},
        {"header without its name", Good("a") + Good("b").substr(0, 52), {"a"}},
        {"only part of a header", std::string("FILE\x03", 5), {}},
        {"a single byte", std::string("F"), {}},
        {"other marker between two records",
         Good("a") + Record("JUNK", 9, kAbcHash, 4, "xyz\0"sv) + Good("c"),
         {"a", "c"}},
        {"lowercase marker",
         Good("a") + Record("file", 9, kAbcHash, 2, "x\0"sv) + Good("c"),
         {"a", "c"}},
        {"marker cut by a zero",
         Good("a") + Record("FIL", 9, kAbcHash, 2, "x\0"sv) + Good("c"),
         {"a", "c"}},
        {"zero marker with no name", Record("", 0, "", 0, "") + Good("c"), {"c"}},
        {"dropped record whose name runs past the end",
         Good("a") + Record("JUNK", 9, kAbcHash, 500, "x\0"sv),
         {"a"}},
        {"garbage after good records", Good("a") + Good("b") + std::string(20, '\xFF'), {"a", "b"}},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DamageCase. With it, a failing parameter is printed as its label.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.what;
}

class DamagedIndexTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedIndexTest, ReadingEndsAndKeepsTheRecordsBefore) {
    const DamageCase& c = GetParam();
    EXPECT_EQ(Names(ReadIndexBytes(c.index)), c.names) << c.what;

    // The same bytes as a LOFi file, and as the index area of a LOFx whose data area is a
    // well-formed index of its own: nothing outside the area becomes an entry.
    TempDir dir;
    EXPECT_EQ(Names(ReadContainer(dir.Write("set.lofi", c.index))), c.names) << c.what;
    // If the reader strayed outside the index area, data1 or data2 would turn up among the names.
    const std::string decoy = Good("data1") + Good("data2");
    EXPECT_EQ(Names(ReadContainer(dir.Write("set.lofx", Lofx(decoy, c.index)))), c.names) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedIndexTest, ::testing::ValuesIn(DamageCases()));

TEST(LofFormat, NameLengthReachingIntoTheTrailerEndsTheReading) {
    TempDir dir;
    // The last record claims its name plus the 8 trailer bytes.
    const std::string index = Good("a") + Record("FILE", 1, kAbcHash, 10, "b\0"sv);
    const std::string lofx = dir.Write("set.lofx", Lofx("", index));
    // The record has 2 bytes of name and claims 10, and with the trailer 10 bytes really are
    // there. A reader that measured against the end of the file, not the end of the area, would
    // accept a second entry.
    EXPECT_EQ(Names(ReadContainer(lofx)), std::vector<std::string>{"a"});
}

// A LOFx whose trailer names no index inside the file is damaged, whatever way it is wrong:
// no entries, and the reader says so (no error of its own, no exit status of its own).
TEST(LofFormat, TrailersThatNameNoIndexAreDamage) {
    TempDir dir;
    const std::string index = Good("a");
    // Everything before the trailer once "abc" is put in front: 54 + 3 = 57. A trailer of 57 would
    // start the index at offset 0, so 58 is the smallest value that points before the file.
    const std::int64_t all = static_cast<std::int64_t>(index.size()) + 3;
    // The first three are too short to hold a trailer. With an index of 54 bytes, -1 would put the
    // start at 55, inside the trailer, and -9 at 63, past the end of the 62-byte file. Subtracting
    // the most negative value would overflow 64 bits.
    const std::vector<std::pair<const char*, std::string>> damaged{
        {"empty", ""},
        {"one byte", std::string(1, '\0')},
        {"seven bytes", std::string(7, '\0')},
        {"-1", index + Int64Bytes(-1)},
        {"-9", index + Int64Bytes(-9)},
        {"most negative", index + Int64Bytes(std::numeric_limits<std::int64_t>::min())},
        {"one before the start", "abc" + index + Int64Bytes(all + 1)},
        {"largest", index + Int64Bytes(std::numeric_limits<std::int64_t>::max())},
    };
    for (const auto& [label, bytes] : damaged) {
        const std::string lofx = dir.Write("set.lofx", bytes);
        File in(lofx, File::Mode::Read);
        // Set to false anew for each file, so a true below was reported by this reading and not
        // left over from the one before.
        bool isDamaged = false;
        EXPECT_TRUE(ReadIndex(in, LocateIndex(in, ContainerKind::Lofx), {}, &isDamaged).empty())
            << label;
        EXPECT_TRUE(isDamaged) << label;
    }
    // T exactly everything before the trailer: the index starts at offset 0.
    const std::string whole =
        dir.Write("whole.lofx", index + Int64Bytes(static_cast<std::int64_t>(index.size())));
    EXPECT_EQ(Names(ReadContainer(whole)), std::vector<std::string>{"a"});
    // Eight bytes are a trailer alone: an empty set, not a damaged one.
    File eight(dir.Write("eight.lofx", Int64Bytes(0)), File::Mode::Read);
    // Starts as true, so the check below also proves that the reader clears the flag for an index
    // that is whole.
    bool isDamaged = true;
    EXPECT_TRUE(ReadIndex(eight, LocateIndex(eight, ContainerKind::Lofx), {}, &isDamaged).empty());
    EXPECT_FALSE(isDamaged);
}

// No file has a negative size, and the sizes of a set add up to a 64-bit count: an entry that
// says otherwise is where the index is damaged.
TEST(LofFormat, SizesThatNoSetHoldsAreDamage) {
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    // In the second case both sizes are valid alone, but the largest 64-bit value plus 1 has no
    // 64-bit result, so reading ends before b. The third case shows that the largest value by
    // itself is accepted.
    const std::vector<std::tuple<const char*, std::string, std::vector<std::string>>> cases{
        {"negative", Good("a") + Good("b", -1) + Good("c"), {"a"}},
        {"sum past 64 bits", Good("a", most) + Good("b", 1), {"a"}},
        {"largest alone", Good("a", most), {"a"}},
    };
    for (const auto& [label, bytes, names] : cases) {
        bool damaged = false;
        EXPECT_EQ(Names(ReadIndexBytes(bytes, &damaged)), names) << label;
        // The label picks out the one case without damage. It is made a std::string because
        // comparing two const char pointers would compare addresses, not text.
        EXPECT_EQ(damaged, std::string(label) != "largest alone") << label;
    }
}

TEST(LofFormat, IndexAreaPastTheFilesEndReadsWhatIsThere) {
    // An area given by a caller that the file does not fill: the reader stops at the file's
    // end and keeps the records it found.
    TempDir dir;
    const std::string lofi = dir.Write("set.lofi", Good("a") + Good("b"));
    File in(lofi, File::Mode::Read);
    // The area claims a thousand million bytes while the file holds two records of 54, so the end
    // of the file is met long before the end of the area.
    const auto entries = ReadIndex(in, IndexArea{0, 1'000'000'000});
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"a", "b"}));
}

} // namespace
} // namespace trevo::test
