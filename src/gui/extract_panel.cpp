/*
 * Shows the information read from a LOFi or LOFx set and keeps long reports from slowing the
 * window down. A set chosen with the button goes to LoadSet, which fills the path field, passes
 * the set's folder on as default output folder and reads the information. Lines go straight into
 * the text up to a limit; beyond it head_ and tail_ hold what is shown, notShown_ counts the rest
 * and a timer rebuilds the text. ClearInfo resets this shared state as a whole and has to run
 * before a new report.
 */
#include "extract_panel.h"

#include "file_dialogs.h"
#include "message_box.h"
#include "page.h"
#include "paths.h"

#include "extract/lofix_reader.h"
#include "formats/lof_format.h"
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
    LabelExtractionInfo->setBuddy(MemoSplitInfo);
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
    refresh_ = new QTimer(this);
    refresh_->setSingleShot(true);
    // AddInfoLine starts the timer only while it is idle, so lines arriving without a pause cause
    // about ten rebuilds a second and cannot keep putting the rebuild off.
    refresh_->setInterval(100);
    connect(refresh_, &QTimer::timeout, this, [this] { ShowHeadAndTail(); });
    AddShortcut(this, QKeySequence::Open, BitBtnLoadLOFix);
}

void ExtractPanel::ApplyTexts() {
    BitBtnLoadLOFix->setText(QTr(Rs::unit1bitbtnloadlofixcaption));
    BitBtnLoadLOFix->setToolTip(WithKeys({}, QKeySequence::Open));
    LabelExtractionInfo->setText(QTr(Rs::unit1labelextractioninfocaption));
    EditLoadLOFix->setAccessibleName(QTr(Rs::name_of_set_field));
    MemoSplitInfo->setAccessibleName(QTr(Rs::unit1labelextractioninfocaption));
    OpenDialogLOFI->SetTitle(QTr(Rs::unit1opendialoglofititle));
}

void ExtractPanel::BitBtnLoadLOFixClick() {
    const QStringList chosen = OpenDialogLOFI->Run();
    // An empty list means that nothing was chosen; the set already loaded then stays.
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
    // Cleared before the read, so a set that is refused or cannot be read does not leave the lines
    // of the previous one on show.
    ClearInfo();
    try {
        // The qualifier is needed: inside this method the plain name finds the member, not the
        // free function.
        const LOFixInfo info = trevo::LoadLOFixInfo(path, panel_);
        if (info.refused) {
            MessageBox::Show(window(), QString::fromStdString(info.refused->Message));
            return;
        }
        // The status of a set read, which a change of language tells again.
        const bool lofi = KindOfPath(path) == ContainerKind::Lofi;
        panel_.SetOutcomeStatus(
            [lofi] { return Tr(lofi ? Rs::reading_lofi_done : Rs::reading_lofx_done); });
        const std::size_t count = info.LineCount();
        if (count <= std::size_t{kShownHeadLines + kShownTailLines}) {
            QStringList lines;
            for (std::size_t k = 0; k < count; ++k)
                lines << QString::fromStdString(info.Line(k));
            if (!lines.isEmpty())
                MemoSplitInfo->setPlainText(lines.join(QLatin1Char('\n')));
            // Counting these lines lets AddInfoLine carry on after them and notice when the limit
            // is reached.
            shownLines_ = int(count);
            return;
        }
        for (std::size_t k = 0; k < count; ++k)
            AddInfoLine(info.Line(k));
        // AddInfoLine has started the timer; the text is built right below, so the pending rebuild
        // would only repeat the work.
        refresh_->stop();
        ShowHeadAndTail();
    } catch (const std::exception& e) {
        MessageBox::Show(window(), QString::fromStdString(e.what()));
    }
}

void ExtractPanel::ClearInfo() {
    MemoSplitInfo->clear();
    shownLines_ = 0;
    tail_.clear();
    notShown_ = 0;
    head_.clear();
    refresh_->stop();
}

void ExtractPanel::AddInfoLine(const std::string& line) {
    QString text = QString::fromStdString(line);
    if (shownLines_ < kShownHeadLines + kShownTailLines) {
        MemoSplitInfo->appendPlainText(text);
        ++shownLines_;
        return;
    }
    // A report longer than the text can usefully hold (a set of a million entries): the
    // first lines stay, the last ones follow, and the count of the others sits between.
    if (head_.isEmpty() && tail_.empty()) {
        const QStringList shown = MemoSplitInfo->toPlainText().split(QLatin1Char('\n'));
        head_ = shown.mid(0, kShownHeadLines).join(QLatin1Char('\n'));
        for (const QString& kept : shown.mid(kShownHeadLines))
            tail_.push_back(kept);
    }
    tail_.push_back(std::move(text));
    while (static_cast<int>(tail_.size()) > kShownTailLines) {
        tail_.pop_front();
        ++notShown_;
    }
    // Shown at most every few milliseconds: a text rebuilt for each of a million lines
    // would cost more than the extraction.
    if (!refresh_->isActive())
        refresh_->start();
}

void ExtractPanel::ShowHeadAndTail() {
    // Nothing has been left out, so the text already holds the report in full.
    if (notShown_ == 0)
        return;
    QString text = head_;
    text += QLatin1Char('\n');
    text += QString::fromStdString(FormatTr(Rs::lines_not_shown, std::to_string(notShown_)));
    for (const QString& line : tail_) {
        text += QLatin1Char('\n');
        text += line;
    }
    MemoSplitInfo->setPlainText(text);
}

void ExtractPanel::ShowLastLine() {
    // A rebuild still waiting would replace the text after the cursor had moved, so it is done
    // first.
    if (refresh_->isActive()) {
        refresh_->stop();
        ShowHeadAndTail();
    }
    MemoSplitInfo->moveCursor(QTextCursor::End);
    // The text lays out its last lines lazily: the scroll bar's end is known once it has.
    QTimer::singleShot(0, MemoSplitInfo, [memo = MemoSplitInfo] {
        // Runs from the event loop, and not at all if the text widget is gone by then, because
        // that widget is the timer's context object.
        memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
    });
}

} // namespace trevo
