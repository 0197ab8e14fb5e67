#pragma once
// The Split page: its two modes (extract a joined set on the LOF page, cut a file into
// parts on the File page), the output folder both share, and the Split button that runs
// the split slot's job of the mode shown.

#include "extract_panel.h"
#include "job_presenter.h"
#include "page.h"
#include "split_file_panel.h"

#include "extract/extract_engine.h"
#include "split/split_engine.h"

#include <functional>
#include <memory>
#include <string>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace trevo {

class SplitPage final : public Page {
    Q_OBJECT

  public:
    enum Mode { LofMode = 0, FileMode = 1 };

    SplitPage(ProgressPanel& panel, JobOptionsSource options, QWidget* parent = nullptr);
    ~SplitPage() override;

    JobPresenter& Presenter() { return *presenter_; }
    ExtractPanel& Extraction() { return *extract_; }
    SplitFilePanel& FileSplit() { return *file_; }

    void LoadSettings(const Settings& settings) override;
    void SaveSettings(Settings& settings) const override;
    void ApplyTexts() override;
    // One set on the LOF page, or one file on the File page.
    void DropFiles(const std::vector<std::string>& paths) override;

    void BitBtnOutputPathClick();
    void BitBtnSplitClick();

    void ShowMode(Mode mode);
    std::string OutputFolder() const;
    void SetOutputFolder(const std::string& folder);

    // The engines the Split button runs; tests put fakes here.
    std::function<JobResult(const ExtractRequest&, JobProgress&, ExtractReport&)> ExtractEngine =
        ExtractLOFix;
    std::function<JobResult(const SplitRequest&, JobProgress&)> SplitEngine = SplitPlainFile;

  private:
    // An output folder that is still empty becomes folder.
    void DefaultOutputFolder(const std::string& folder);

    JobOptionsSource options_;
    std::unique_ptr<JobPresenter> presenter_;

    QGroupBox* GroupBoxMode = nullptr;
    QTabWidget* PageControlMode = nullptr;
    ExtractPanel* extract_ = nullptr;
    SplitFilePanel* file_ = nullptr;
    QLineEdit* EditOutputPath = nullptr;
    QPushButton* BitBtnOutputPath = nullptr;
    QPushButton* BitBtnSplit = nullptr;
    FileDialog* SelectDirectoryDialogSaveExtractedFiles = nullptr;
};

} // namespace trevo
