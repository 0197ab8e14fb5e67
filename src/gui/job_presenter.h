#pragma once
// One job slot on the window: its button (Join or Split), the side controls that rest
// while its job runs, and the one path every click takes. A click while the job runs asks
// for the abort; otherwise the engine runs, and whatever it ends with (done, aborted,
// refused, or failed with a file error) is shown the same way for every job.

#include "app/job_control.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QPushButton;
class QWidget;

namespace trevo {

class JobPresenter final : public QObject, public SlotControl {
    Q_OBJECT

  public:
    // The engine of one click, given the slot to report through; it begins the job itself.
    // It runs on a thread of its own: what it needs of the window is read before the click.
    using Run = std::function<JobResult(JobProgress& progress)>;

    JobPresenter(JobSlot slot, ProgressPanel& panel, QPushButton* button, QWidget* owner);

    void SetSideControls(std::vector<QWidget*> controls) { sideControls_ = std::move(controls); }

    // Puts the current language's word for the slot's phase on the button: a language change
    // while the job runs keeps it saying "Abort" or "Aborting".
    void ApplyTexts();

    // The job protocol of the slot's button: while the slot's job runs, asks for its abort;
    // otherwise runs run on a job thread, handling the window's events until it has ended,
    // and tells the outcome.
    void Click(const Run& run);

    // Marks the job that the next Click starts as started from the command line: a failure
    // then goes to standard error instead of a box that no script could answer, and the
    // outcome becomes the program's exit status. The mark holds for that one click only.
    void MarkNextClickFromCommandLine() { nextFromCommandLine_ = true; }
    void ClearCommandLineMark() { nextFromCommandLine_ = false; }

  signals:
    // A job ran and its outcome is known (failure: its message, empty when none), before
    // any message about it is shown.
    void outcomeKnown(const QString& failure);
    // A job ran and ended (finished, aborted or failed): the window closes when it should.
    void jobEnded();
    // A job started from the command line ended with this exit status (ExitStatusFor).
    void commandLineJobEnded(int exitStatus, bool refused);

  protected:
    void OnSlotEvent(SlotEvent event) override;
    void OnRefused(const std::string& message) override;

  private:
    // The button's word when a click starts a job: "Join" or "Split".
    std::string IdleWord() const;
    // What the button says in the slot's phase: the idle word, "Abort" or "Aborting".
    std::string ButtonCaption() const;
    void ShowJobButton(const std::string& caption, bool enabled);
    void EnableSideControls(bool enabled);

    QPushButton* button_;
    QWidget* owner_;
    std::vector<QWidget*> sideControls_;
    bool nextFromCommandLine_ = false;
    bool jobThreadRunning_ = false;
    QString refusal_; // a refusal's message, shown once the slot is idle
};

// Marks one click as started from the command line, and clears the mark however the
// click ends (also when it only asked for an abort).
class CommandLineClick {
  public:
    explicit CommandLineClick(JobPresenter& presenter) : presenter_(presenter) {
        presenter_.MarkNextClickFromCommandLine();
    }
    ~CommandLineClick() { presenter_.ClearCommandLineMark(); }
    CommandLineClick(const CommandLineClick&) = delete;
    CommandLineClick& operator=(const CommandLineClick&) = delete;

  private:
    JobPresenter& presenter_;
};

} // namespace trevo
