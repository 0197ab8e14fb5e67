/*
 * Keeps the join order as the order of one vector, with the selection stored as a flag in each
 * row. Paths hands that order out as plain copies. Single steps exchange the contents of two
 * neighbouring rows, while drops split the rows into moved and resting ones and build the vector
 * anew. Row indices a caller holds may therefore mean other files after an edit.
 */
#include "join/join_list.h"

#include "platform/file_io.h"

#include <utility>

namespace trevo {

void JoinList::AddRows(const std::vector<std::string>& paths) {
    // A path given twice gets two rows; duplicates are not looked for.
    for (const auto& path : paths)
        rows_.push_back({path, std::to_string(FileSizeOf(path)), false});
}

void JoinList::RemoveSelected() {
    // Going backwards, an erase shifts only rows already checked, so none is skipped.
    for (std::size_t i = rows_.size(); i > 0; --i)
        if (rows_[i - 1].Selected)
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i - 1));
}

std::vector<std::string> JoinList::Paths() const {
    std::vector<std::string> out;
    out.reserve(rows_.size());
    for (const auto& row : rows_)
        out.push_back(row.Path);
    return out;
}

std::size_t JoinList::SelectedCount() const {
    std::size_t n = 0;
    for (const auto& row : rows_)
        n += row.Selected ? 1 : 0;
    return n;
}

JoinList::MoveResult JoinList::MoveBy(int delta) {
    const std::size_t selected = SelectedCount();
    if (selected == 0)
        return MoveResult::NoneSelected;
    if (selected > 1)
        return MoveResult::SeveralSelected;
    std::size_t i = 0;
    // Needs no bound: exactly one row is selected here.
    while (!rows_[i].Selected)
        ++i;
    if ((delta < 0 && i == 0) || (delta > 0 && i + 1 == rows_.size()))
        return MoveResult::AtEdge;
    // Only the sign of delta counts; the step is one row.
    const std::size_t j = delta < 0 ? i - 1 : i + 1;
    // The contents change places; the selection stays with the moved file.
    std::swap(rows_[i].Path, rows_[j].Path);
    std::swap(rows_[i].SizeText, rows_[j].SizeText);
    rows_[i].Selected = false;
    rows_[j].Selected = true;
    return MoveResult::Moved;
}

void JoinList::DropSelectedAtEnd() {
    std::vector<JoinEntry> moved;
    std::vector<JoinEntry> rest;
    for (JoinEntry& row : rows_)
        (row.Selected ? moved : rest).push_back(std::move(row));
    for (JoinEntry& row : moved) {
        row.Selected = false;
        rest.push_back(std::move(row));
    }
    rows_ = std::move(rest);
}

void JoinList::DropSelectedBefore(std::size_t dropRow) {
    if (dropRow >= rows_.size())
        return;
    // Collect the selected rows in list order, keeping the drop row itself in place when
    // it is selected: the others gather just before it.
    std::vector<JoinEntry> moved;
    std::vector<JoinEntry> rest;
    const JoinEntry* anchor = &rows_[dropRow];
    std::size_t anchorInRest = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Copied, not moved out, so that the early return below leaves rows_ whole.
        JoinEntry row = rows_[i];
        if (row.Selected && &rows_[i] != anchor) {
            row.Selected = false;
            moved.push_back(std::move(row));
        } else {
            if (&rows_[i] == anchor)
                anchorInRest = rest.size();
            rest.push_back(std::move(row));
        }
    }
    if (moved.empty() && !anchor->Selected)
        return;
    // A selected drop row counts as moved onto itself: unselected, position kept.
    rest[anchorInRest].Selected = false;
    // With A, B, C, D, all but B selected, and dropRow 2, rest is B, C, moved is A, D and
    // anchorInRest is 1, giving B, A, D, C.
    rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(anchorInRest), moved.begin(),
                moved.end());
    rows_ = std::move(rest);
}

} // namespace trevo
