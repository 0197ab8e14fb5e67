#include "extract_panel.h"

#include "file_dialogs.h"
#include "message_box.h"
#include "page.h"
#include "paths.h"

#include "extract/lofix_reader.h"
#include "platform/platform_text.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace trevo {

ExtractPanel::ExtractPanel(ProgressPanel& panel,
                           std::function<void(const std::string&)> defaultOutputFolder,
                           QWidget* parent)
    : QWidget(parent), panel_(panel), defaultOutputFolder_(std::move(defaultOutputFolder)) {
    setObjectName(QStringLiteral("TabSheetLOF"));
    EditLoadLOFix = Named(new QLineEdit(this), "EditLoadLOFix");
    EditLoadLOFix->setReadOnly(true);
    EditLoadLOFix->setAcceptDrops(false);
    BitBtnLoadLOFix = Named(new QPushButton(this), "BitBtnLoadLOFix");
    LabelExtractionInfo = Named(new QLabel(this), "LabelExtractionInfo");
    MemoSplitInfo = Named(new QPlainTextEdit(this), "MemoSplitInfo");
    MemoSplitInfo->setReadOnly(true);
    MemoSplitInfo->setAcceptDrops(false);
    MemoSplitInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    OpenDialogLOFI = new FileDialog(this, "OpenDialogLOFI", FileDialog::Kind::File,
                                    DialogFolder::Sets, QStringLiteral("lofi;lofix (*lofi *lofx)"));

    auto* row = new QHBoxLayout;
    row->addWidget(EditLoadLOFix, 1);
    row->addWidget(BitBtnLoadLOFix);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(LabelExtractionInfo);
    layout->addWidget(MemoSplitInfo, 1);

    connect(BitBtnLoadLOFix, &QPushButton::clicked, this, [this] { BitBtnLoadLOFixClick(); });
    AddShortcut(this, QKeySequence::Open, BitBtnLoadLOFix);
}

void ExtractPanel::ApplyTexts() {
    BitBtnLoadLOFix->setText(QTr(Rs::unit1bitbtnloadlofixcaption));
    BitBtnLoadLOFix->setToolTip(WithKeys({}, QKeySequence::Open));
    LabelExtractionInfo->setText(QTr(Rs::unit1labelextractioninfocaption));
    OpenDialogLOFI->SetTitle(QTr(Rs::unit1opendialoglofititle));
}

void ExtractPanel::BitBtnLoadLOFixClick() {
    const QStringList chosen = OpenDialogLOFI->Run();
    if (!chosen.isEmpty())
        LoadSet(TextPath(chosen.front()));
}

void ExtractPanel::LoadSet(const std::string& path) {
    SetSetPath(path);
    defaultOutputFolder_(ExtractFilePath(path));
    LoadLOFixInfo(SetPath());
}

std::string ExtractPanel::SetPath() const {
    return FieldPath(EditLoadLOFix);
}

void ExtractPanel::SetSetPath(const std::string& path) {
    SetFieldPath(EditLoadLOFix, path);
}

void ExtractPanel::LoadLOFixInfo(const std::string& path) {
    MemoSplitInfo->clear();
    try {
        const LOFixInfo info = trevo::LoadLOFixInfo(path, panel_);
        if (info.refused) {
            MessageBox::Show(window(), QString::fromStdString(info.refused->Message));
            return;
        }
        QStringList lines;
        for (const auto& line : info.lines)
            lines << QString::fromStdString(line);
        if (!lines.isEmpty())
            MemoSplitInfo->setPlainText(lines.join(QLatin1Char('\n')));
    } catch (const std::exception& e) {
        MessageBox::Show(window(), QString::fromStdString(e.what()));
    }
}

void ExtractPanel::ClearInfo() {
    MemoSplitInfo->clear();
}

void ExtractPanel::AddInfoLine(const std::string& line) {
    MemoSplitInfo->appendPlainText(QString::fromStdString(line));
}

void ExtractPanel::ShowLastLine() {
    MemoSplitInfo->moveCursor(QTextCursor::End);
    // The text lays out its last lines lazily: the scroll bar's end is known once it has.
    QTimer::singleShot(0, MemoSplitInfo, [memo = MemoSplitInfo] {
        memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
    });
}

} // namespace trevo
