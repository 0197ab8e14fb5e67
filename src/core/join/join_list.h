#pragma once
// The ordered list of files that the next join puts together: one row per file with its
// path, its size text taken when the row was added, and whether it is selected. The list
// view shows this model; every operation of the Join page works on it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace trevo {

struct JoinEntry {
    std::string Path;     // as the dialog, the drop or the command line delivered it
    std::string SizeText; // decimal byte count, "-1" when the file was not found
    bool Selected = false;
};

class JoinList {
  public:
    enum class MoveResult { Moved, AtEdge, NoneSelected, SeveralSelected };

    // Appends one unselected row per path, in order, with the file's current size.
    void AddRows(const std::vector<std::string>& paths);
    // Removes every selected row.
    void RemoveSelected();
    void RemoveAll() { rows_.clear(); }
    // Moves the one selected row by one place; the selection moves with it.
    MoveResult MoveUp() { return MoveBy(-1); }
    MoveResult MoveDown() { return MoveBy(+1); }
    // Moves the selected rows, in their order, to just before dropRow; the moved rows are
    // unselected afterwards. Nothing happens when no row is selected or dropRow is outside
    // the list.
    void DropSelectedBefore(std::size_t dropRow);
    // Moves the selected rows, in their order, after the last row; the moved rows are
    // unselected afterwards.
    void DropSelectedAtEnd();

    std::size_t Count() const { return rows_.size(); }
    const JoinEntry& Row(std::size_t i) const { return rows_[i]; }
    const std::vector<JoinEntry>& Rows() const { return rows_; }
    std::vector<std::string> Paths() const;
    void SetSelected(std::size_t i, bool selected) { rows_[i].Selected = selected; }
    std::size_t SelectedCount() const;

  private:
    MoveResult MoveBy(int delta);
    std::vector<JoinEntry> rows_;
};

} // namespace trevo
