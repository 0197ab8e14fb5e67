#pragma once
// The Join page: the list of files to join in their order, the buttons that fill and
// order it, and the Join button that runs the join job of its slot.

#include "job_presenter.h"
#include "page.h"

#include "join/join_engine.h"
#include "join/join_list.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace trevo {

class FileDialog;

class JoinPage final : public Page {
    Q_OBJECT

  public:
    JoinPage(ProgressPanel& panel, JobOptionsSource options, QWidget* parent = nullptr);
    ~JoinPage() override;

    JobPresenter& Presenter() { return *presenter_; }
    void ApplyTexts() override;
    void DropFiles(const std::vector<std::string>& paths) override;

    void BitBtnAddClick();
    void BitBtnRemoveSelectedClick();
    void BitBtnRemoveAllClick();
    void BitBtnMoveUpClick();
    void BitBtnMoveDownClick();
    void BitBtnJoinClick();
    // Rows dragged within the list and dropped before row dropRow (the row count: after the
    // last row). The moved rows stay selected.
    void ListViewFilesDragDrop(int dropRow);

    // Appends rows for the paths, in order.
    void AddFiles(const std::vector<std::string>& paths);
    // The command line's list: exactly these paths, in order.
    void SetFiles(const std::vector<std::string>& paths);
    const JoinList& Rows() const { return list_; }
    // The tooltip of a row of the list: the whole path and its size for people.
    QString RowToolTip(int row) const;

    // The engine the Join button runs; tests put a fake here.
    std::function<JobResult(const JoinRequest&, JobProgress&)> JoinEngine = JoinFiles;

  protected:
    // A new font needs another width for the sizes.
    void changeEvent(QEvent* event) override;

  private:
    // Shows the list's rows and selection in the list view; currentRow, when in the list,
    // becomes the row the keyboard goes on from.
    void RefreshListView(int currentRow = -1);
    // Widens the size column to hold the longest size whole.
    void FitSizeColumn();
    static constexpr int kSizeColumnWidth = 100;
    // A move up or down: its message, or the list shown anew.
    void ShowMoveResult(JoinList::MoveResult result);

    JobOptionsSource options_;
    JoinList list_;
    bool syncingSelection_ = false;

    QTreeWidget* ListViewFiles = nullptr;
    QPushButton* BitBtnAdd = nullptr;
    QPushButton* BitBtnRemoveSelected = nullptr;
    QPushButton* BitBtnRemoveAll = nullptr;
    QPushButton* BitBtnMoveUp = nullptr;
    QPushButton* BitBtnMoveDown = nullptr;
    QPushButton* BitBtnJoin = nullptr;
    FileDialog* OpenDialogFiles = nullptr;
    std::unique_ptr<JobPresenter> presenter_;
};

} // namespace trevo
