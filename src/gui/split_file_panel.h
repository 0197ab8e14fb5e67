#pragma once
// The File page of the Split tab: the file to cut, and the two ways of cutting it (into a
// number of equal parts, or after a size), bounded and previewed by the split planning.

#include "split/split_engine.h"

#include <QWidget>

#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace trevo {

class FileDialog;
class ProgressPanel;

class SplitFilePanel final : public QWidget {
    Q_OBJECT

  public:
    explicit SplitFilePanel(ProgressPanel& panel, QWidget* parent = nullptr);

    void ApplyTexts();

    void BitBtnLoadFileClick();
    // Measures the file and bounds, fills and enables the choices, or says why it cannot.
    void AnalyseSplitFile(const std::string& path);
    // A change of either spin edit or of the unit: the analysis runs again.
    void SpinEditPartsChange();

    // The file the field names, and a file handed over by a drop or the command line.
    std::string FilePath() const;
    void SetFilePath(const std::string& path);
    // The command line's split into equal parts: "Split into" chosen, and the count, kept
    // within the spin edit's bounds (a change of the value runs the analysis).
    void SelectIntoParts();
    void SetPartsCount(std::int32_t parts);
    // Takes what is typed into the spin edits as their values (corrected to the nearest
    // bound), as leaving the fields would; the analysis then runs on them.
    void TakeTypedValues();
    // The mode and sizes the controls hold, for a request.
    void FillRequest(SplitRequest& request) const;

    QPushButton* LoadButton() const { return BitBtnLoadFile; }
    QGroupBox* Choices() const { return GroupBoxSplitEvery; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    // The two figures' captions hold the widest figures a file of a few terabytes gives.
    void ReserveRoomForFigures();
    // The two figures of the file in the field, quietly: a file that can no longer be
    // measured leaves them as they are.
    void ShowFigures();

    ProgressPanel& panel_;
    bool analysed_ = false; // the last analysis measured the file

    QLineEdit* EditLoadSplitFile = nullptr;
    QPushButton* BitBtnLoadFile = nullptr;
    QGroupBox* GroupBoxSplitEvery = nullptr;
    QRadioButton* RadioButtonSplitEqually = nullptr;
    QSpinBox* SpinEditParts = nullptr;
    QLabel* LabelInfoMB = nullptr;
    QRadioButton* RadioButtonSplitAfterX = nullptr;
    QSpinBox* SpinEditSize = nullptr;
    QComboBox* ComboBoxSizeType = nullptr;
    QLabel* LabelInfoParts = nullptr;
    FileDialog* OpenDialogSplitFile = nullptr;
};

} // namespace trevo
