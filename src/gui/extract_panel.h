#pragma once
// The LOF page of the Split tab: the joined set to extract (chosen with its button, dropped
// on the window or named on the command line), and the extraction info that loading it
// shows and that an extraction's report replaces.

#include "extract/extract_engine.h"

#include <QWidget>

#include <functional>
#include <string>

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

    // ExtractReport: the extraction's report goes to the info text.
    void ClearInfo() override;
    void AddInfoLine(const std::string& line) override;
    // Scrolls the info text to its last line, as a job's end shows its outcome.
    void ShowLastLine();

  private:
    ProgressPanel& panel_;
    std::function<void(const std::string&)> defaultOutputFolder_;

    QLineEdit* EditLoadLOFix = nullptr;
    QPushButton* BitBtnLoadLOFix = nullptr;
    QLabel* LabelExtractionInfo = nullptr;
    QPlainTextEdit* MemoSplitInfo = nullptr;
    FileDialog* OpenDialogLOFI = nullptr;
};

} // namespace trevo
