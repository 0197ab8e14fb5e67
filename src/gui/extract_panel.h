#pragma once
// The LOF page of the Split tab: the joined set to extract (chosen with its button, dropped
// on the window or named on the command line), and the extraction info that loading it
// shows and that an extraction's report replaces.

#include "extract/extract_engine.h"

#include <QWidget>

#include <cstdint>
#include <deque>

#include <functional>
#include <string>

class QTimer;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace trevo {

class FileDialog;
class ProgressPanel;

class ExtractPanel final : public QWidget, public ExtractReport {
    Q_OBJECT

  public:
    // defaultOutputFolder receives the folder of a set just chosen, for an output folder
    // that is still empty.
    ExtractPanel(ProgressPanel& panel, std::function<void(const std::string&)> defaultOutputFolder,
                 QWidget* parent = nullptr);

    void ApplyTexts();

    void BitBtnLoadLOFixClick();
    // Reads the set's index and shows its extraction info, or why it cannot.
    void LoadLOFixInfo(const std::string& path);
    // A set handed over by a drop or the command line: the field, an empty output folder
    // defaulted to the set's folder, then the info.
    void LoadSet(const std::string& path);
    // The set the field names.
    std::string SetPath() const;
    // Only the field, as the command line's extraction fills it.
    void SetSetPath(const std::string& path);

    QPushButton* LoadButton() const { return BitBtnLoadLOFix; }

    // ExtractReport: the extraction's report goes to the info text. A report of more than
    // kShownHeadLines + kShownTailLines lines shows its first and its last lines with the
    // count of those between (the log, when one is written, keeps every line).
    void ClearInfo() override;
    void AddInfoLine(const std::string& line) override;
    static constexpr int kShownHeadLines = 500;
    static constexpr int kShownTailLines = 500;
    // Scrolls the info text to its last line, as a job's end shows its outcome.
    void ShowLastLine();

  private:
    // The lines after the first kShownHeadLines, while the report has more than fit.
    void ShowHeadAndTail();

    ProgressPanel& panel_;
    int shownLines_ = 0;        // the lines of the report shown as they came
    std::deque<QString> tail_;  // the last lines, once the report has more than fit
    std::int64_t notShown_ = 0; // the lines between the head and the tail
    QString head_;              // the first lines, once the report has more than fit
    QTimer* refresh_ = nullptr;
    std::function<void(const std::string&)> defaultOutputFolder_;

    QLineEdit* EditLoadLOFix = nullptr;
    QPushButton* BitBtnLoadLOFix = nullptr;
    QLabel* LabelExtractionInfo = nullptr;
    QPlainTextEdit* MemoSplitInfo = nullptr;
    FileDialog* OpenDialogLOFI = nullptr;
};

} // namespace trevo
