// The join list model: rows with their size text taken when added, removal, moving the one
// selected row, and dropping the selected rows before another row.
#include "join/join_list.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace trevo::test {
namespace {

// Files "A".."E" of 1..5 bytes in a temporary folder, so that a row's size text shows
// whether it travelled with its path.
class JoinListTest : public ::testing::Test {
  protected:
    // Google Test builds a new fixture for every test, so each test starts with its own unchanged
    // files. File i gets i + 1 bytes: "A" holds 1 byte, "C" holds 3, "E" holds 5. No two names
    // share a size.
    JoinListTest() {
        for (int i = 0; i < 5; ++i)
            dir_.Write(std::string(1, static_cast<char>('A' + i)), std::string(i + 1, 'x'));
    }

    // A list of the named files in order; a "*" after a name selects that row.
    JoinList Make(const std::string& rows) const {
        // "AB*C" becomes the paths A, B, C with the flags false, true, false. The rows are added
        // first and marked afterwards, because AddRows takes only paths and brings rows in
        // unselected.
        JoinList list;
        std::vector<std::string> paths;
        std::vector<bool> selected;
        for (char c : rows) {
            if (c == '*') {
                // The star marks the name read just before it, so a string must not begin with
                // one: back() on an empty vector is undefined.
                selected.back() = true;
                continue;
            }
            paths.push_back(dir_.Path(std::string(1, c)));
            selected.push_back(false);
        }
        list.AddRows(paths);
        for (std::size_t i = 0; i < selected.size(); ++i)
            list.SetSelected(i, selected[i]);
        return list;
    }

    // The rows in the same notation; each row's size text must still match its file.
    static std::string Show(const JoinList& list) {
        std::string out;
        for (const JoinEntry& row : list.Rows()) {
            const std::string name = std::filesystem::path(row.Path).filename().string();
            // The expected size follows from the one-letter name: 'C' - 'A' + 1 is 3. This works
            // only for rows made from the fixture's files "A" to "E".
            const std::string size = std::to_string(name[0] - 'A' + 1);
            out += name;
            // Nothing is added when the size fits. A row B carrying A's size would show as "B(size
            // 1)", so a move that swapped paths but not sizes fails the plain string comparison in
            // the tests.
            if (row.SizeText != size)
                out += "(size " + row.SizeText + ")";
            if (row.Selected)
                out += '*';
        }
        return out;
    }

    TempDir dir_;
};

TEST_F(JoinListTest, AddRowsTakesEachFilesSizeInOrderUnselected) {
    const std::string empty = dir_.Write("empty", "");
    const std::string big = dir_.Path("big");
    // resize_file works only on a file that exists, so an empty one is created before it is
    // stretched.
    WriteAll(big, "");
    std::filesystem::resize_file(big, 5368709120); // sparse, 5 GiB
    const std::string missing = dir_.Path("missing");

    // The list starts with one selected row, so the second AddRows must append after it and leave
    // its selection alone.
    JoinList list = Make("A*");
    list.AddRows({empty, missing, big, dir_.Path("C")});
    ASSERT_EQ(list.Count(), 5u);
    const std::vector<std::string> paths = {dir_.Path("A"), empty, missing, big, dir_.Path("C")};
    // An empty file gives "0" while a missing one still gets a row, with "-1". 5368709120 is 5 *
    // 2^30 and does not fit in 32 bits, so a narrowed size would show up here.
    const std::vector<std::string> sizes = {"1", "0", "-1", "5368709120", "3"};
    EXPECT_EQ(list.Paths(), paths);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(list.Row(i).SizeText, sizes[i]) << i;
        EXPECT_EQ(list.Row(i).Selected, i == 0) << i;
    }
}

TEST_F(JoinListTest, SizeTextIsTakenOnceWhenTheRowIsAdded) {
    JoinList list = Make("B");
    // The file held 2 bytes when its row was added. Rewriting it on disk must not reach the list,
    // which still answers "2".
    WriteAll(dir_.Path("B"), "grown to twelve");
    EXPECT_EQ(list.Row(0).SizeText, "2");
}

TEST_F(JoinListTest, DuplicatesAreSeparateRows) {
    JoinList list = Make("ABA");
    EXPECT_EQ(Show(list), "ABA");
    // Only the last of the two A rows is selected. Removal by path would take both and leave "B";
    // removal by row leaves "AB".
    list.SetSelected(2, true);
    list.RemoveSelected();
    EXPECT_EQ(Show(list), "AB");
    list = Make("ABA*");
    EXPECT_EQ(list.MoveUp(), JoinList::MoveResult::Moved);
    EXPECT_EQ(Show(list), "AA*B");
}

struct RemoveCase {
    const char* rows;
    const char* after;
};

class JoinListRemoveTest : public JoinListTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(JoinListRemoveTest, RemovesExactlyTheSelectedRows) {
    JoinList list = Make(GetParam().rows);
    list.RemoveSelected();
    EXPECT_EQ(Show(list), GetParam().after);
}

// The cases cover separate rows, neighbours, all, none and an empty list. Neighbours such as
// "A*B*CD" matter because a loop that erases a row and then steps on would skip B.
INSTANTIATE_TEST_SUITE_P(Rows, JoinListRemoveTest,
                         ::testing::Values(RemoveCase{"AB*CD*", "AC"}, RemoveCase{"A*B*C*D*", ""},
                                           RemoveCase{"ABCD", "ABCD"}, RemoveCase{"A*B*CD", "CD"},
                                           RemoveCase{"", ""}));

TEST_F(JoinListTest, RemoveAllEmptiesTheList) {
    JoinList list = Make("AB*C");
    list.RemoveAll();
    EXPECT_EQ(list.Count(), 0u);
}

enum class Direction { Up, Down };

// One move: the starting rows, the direction, the result to be returned and the rows expected
// afterwards, both in the notation of Make and Show.
struct MoveCase {
    const char* label;
    const char* rows;
    Direction direction;
    JoinList::MoveResult result;
    const char* after;
};

// Google Test prints a parameter through this operator when a case fails; without it the message
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const MoveCase& c) {
    return os << c.label;
}

class JoinListMoveTest : public JoinListTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(JoinListMoveTest, MovesTheOneSelectedRowAndItsSelection) {
    const MoveCase& c = GetParam();
    JoinList list = Make(c.rows);
    const auto result = c.direction == Direction::Up ? list.MoveUp() : list.MoveDown();
    EXPECT_EQ(result, c.result);
    // Compared for refused moves too: AtEdge, NoneSelected and SeveralSelected must leave order
    // and selection as they were.
    EXPECT_EQ(Show(list), c.after);
}

using R = JoinList::MoveResult;
// A move swaps the selected row with its neighbour: in "ABC*D" going up, C at index 2 changes
// places with B at index 1, giving "AC*BD". The labels become part of the test names, so they must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinListMoveTest,
    ::testing::Values(
        MoveCase{"up_middle", "ABC*D", Direction::Up, R::Moved, "AC*BD"},
        MoveCase{"up_last", "ABCD*", Direction::Up, R::Moved, "ABD*C"},
        MoveCase{"up_second_to_top", "AB*CD", Direction::Up, R::Moved, "B*ACD"},
        MoveCase{"down_middle", "AB*CD", Direction::Down, R::Moved, "ACB*D"},
        MoveCase{"down_first", "A*BCD", Direction::Down, R::Moved, "BA*CD"},
        MoveCase{"up_at_top", "A*BCD", Direction::Up, R::AtEdge, "A*BCD"},
        MoveCase{"down_at_bottom", "ABCD*", Direction::Down, R::AtEdge, "ABCD*"},
        MoveCase{"single_row_up", "A*", Direction::Up, R::AtEdge, "A*"},
        MoveCase{"single_row_down", "A*", Direction::Down, R::AtEdge, "A*"},
        MoveCase{"none_selected", "ABCD", Direction::Up, R::NoneSelected, "ABCD"},
        MoveCase{"empty_list", "", Direction::Down, R::NoneSelected, ""},
        MoveCase{"two_selected_up", "AB*C*D", Direction::Up, R::SeveralSelected, "AB*C*D"},
        MoveCase{"two_apart_down", "A*BCD*", Direction::Down, R::SeveralSelected, "A*BCD*"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(JoinListTest, RepeatedMovesCarryTheFileFurther) {
    JoinList list = Make("ABCD*");
    // The selection must follow the row for each next step to move the same file: ABCD* becomes
    // ABD*C, then AD*BC, then D*ABC.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.MoveUp(), R::Moved);
    EXPECT_EQ(Show(list), "D*ABC");
    EXPECT_EQ(list.MoveUp(), R::AtEdge);
    EXPECT_EQ(list.MoveDown(), R::Moved);
    EXPECT_EQ(list.MoveDown(), R::Moved);
    EXPECT_EQ(Show(list), "ABD*C");
}

// The drop row is a zero-based index into the list as it stands before anything moves.
struct DropCase {
    const char* label;
    const char* rows;
    std::size_t dropRow;
    const char* after;
};

std::ostream& operator<<(std::ostream& os, const DropCase& c) {
    return os << c.label;
}

class JoinListDropTest : public JoinListTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(JoinListDropTest, SelectedRowsGoBeforeTheDropRowInListOrder) {
    const DropCase& c = GetParam();
    JoinList list = Make(c.rows);
    list.DropSelectedBefore(c.dropRow);
    EXPECT_EQ(Show(list), c.after);
}

// The result is the unselected rows above the drop row, then the selected rows, then the other
// unselected rows. For "A*BC*D" and row 3 that is B, then A and C, then D. A drop that is carried
// out clears the selection, even when the order stays the same as in "onto_itself". An index equal
// to the row count or beyond it changes nothing, so "AB*CD" keeps its star.
INSTANTIATE_TEST_SUITE_P(Cases, JoinListDropTest,
                         ::testing::Values(DropCase{"two_apart_onto_last", "A*BC*D", 3, "BACD"},
                                           DropCase{"last_onto_first", "ABC*", 0, "CAB"},
                                           DropCase{"first_two_onto_last", "A*B*CD", 3, "CABD"},
                                           DropCase{"two_onto_first", "AB*CD*", 0, "BDAC"},
                                           DropCase{"down_onto_next", "A*BCD", 1, "ABCD"},
                                           DropCase{"up_past_two", "ABCD*", 1, "ADBC"},
                                           DropCase{"onto_itself", "AB*CD", 1, "ABCD"},
                                           DropCase{"onto_selected_drop_row", "A*BC*D", 2, "BACD"},
                                           DropCase{"none_selected", "ABCD", 2, "ABCD"},
                                           DropCase{"drop_row_past_the_end", "AB*CD", 4, "AB*CD"},
                                           DropCase{"far_outside", "AB*CD", 1000, "AB*CD"},
                                           DropCase{"empty_list", "", 0, ""},
                                           DropCase{"duplicates", "ABA*", 0, "AAB"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(JoinListTest, RowsDroppedAfterTheLastGoToTheEndInListOrder) {
    const std::pair<const char*, const char*> cases[] = {
        {"A*BC*D", "BDAC"}, {"ABCD*", "ABCD"}, {"ABCD", "ABCD"}, {"", ""}, {"A*B*", "AB"}};
    for (const auto& [rows, after] : cases) {
        JoinList list = Make(rows);
        list.DropSelectedAtEnd();
        EXPECT_EQ(Show(list), after) << rows;
    }
}

} // namespace
} // namespace trevo::test
