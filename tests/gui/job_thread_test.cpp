// An engine on its job thread moves the bars after every block; the window's thread is woken
// only now and then, yet shows every call in the order the job made it, the last move of a
// burst included, while the job still runs and says nothing more.
#include "job_thread.h"

#include <QObject>
#include <QtTest>

#include <chrono>
#include <thread>
#include <vector>

using namespace trevo;

namespace {

// What the window's thread showed: each bar's range and position, in order.
class ShownBars final : public ProgressPanel {
  public:
    struct Shown {
        Bar bar;
        std::int32_t max;
        std::int32_t position;
    };
    std::vector<Shown> shown;

    void PumpEvents() override {}
    void SetStatus(const std::string&) override {}

  protected:
    void ShowBar(Bar bar, std::int32_t max, std::int32_t position) override {
        shown.push_back({bar, max, position});
    }
};

class QuietSlot final : public SlotControl {
  public:
    using SlotControl::SlotControl;

  protected:
    void OnSlotEvent(SlotEvent) override {}
    void OnRefused(const std::string&) override {}
};

} // namespace

class JobThreadTest : public QObject {
    Q_OBJECT

  private slots:
    void lastMoveOfABurstIsShownWhileTheJobWaits();
    void movesAreShownBeforeTheCallsThatFollowThem();

  private:
    // Runs job on its thread against a fresh slot; answers what the window's thread showed.
    std::vector<ShownBars::Shown> Run(const std::function<void(JobProgress&)>& job);

    ShownBars panel_;
};

std::vector<ShownBars::Shown> JobThreadTest::Run(const std::function<void(JobProgress&)>& job) {
    panel_.shown.clear();
    QuietSlot slot(JobSlot::Join, panel_);
    RunOnJobThread(slot, this, [&](JobProgress& progress) {
        job(progress);
        return JobResult{};
    });
    return panel_.shown;
}

void JobThreadTest::lastMoveOfABurstIsShownWhileTheJobWaits() {
    // Moves a fifth of a millisecond apart, as a fast copy's blocks come: a window woken for
    // each would show about every one of them.
    constexpr std::int32_t kMoves = 2000;
    std::int32_t seenWhileRunning = -1;
    const auto shown = Run([&](JobProgress& progress) {
        progress.SetBarRange(Bar::CurrentFile, kMoves);
        for (std::int32_t i = 1; i <= kMoves; ++i) {
            progress.SetBarPosition(Bar::CurrentFile, i);
            // Busy, as a copy is: a sleep this short lasts a millisecond or more on Windows.
            const auto next = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
            while (std::chrono::steady_clock::now() < next) {
            }
        }
        // The job now only waits, as for a digest: it pumps and looks at what the window shows
        // (read on the window's thread, which sends nothing held back).
        const auto lastShown = [&] {
            std::int32_t position = -1;
            QMetaObject::invokeMethod(
                this, [&] { position = panel_.shown.empty() ? -1 : panel_.shown.back().position; },
                Qt::BlockingQueuedConnection);
            return position;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((seenWhileRunning = lastShown()) != kMoves &&
               std::chrono::steady_clock::now() < deadline) {
            progress.PumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    QCOMPARE(seenWhileRunning, kMoves);
    // Merged: at most one move for every few milliseconds of the job reaches the window.
    QVERIFY2(shown.size() < kMoves / 4, qPrintable(QString::number(shown.size())));
    for (std::size_t i = 1; i < shown.size(); ++i)
        QVERIFY(shown[i].position >= shown[i - 1].position);
}

void JobThreadTest::movesAreShownBeforeTheCallsThatFollowThem() {
    // Three files, each copied block by block to its end, each followed by a step of the
    // other bar: every file's bar is shown full before the step, under its own range.
    constexpr int kFiles = 3;
    const auto shown = Run([&](JobProgress& progress) {
        progress.SetBarRange(Bar::AllFiles, kFiles);
        progress.SetBarPosition(Bar::AllFiles, 0);
        for (int f = 1; f <= kFiles; ++f) {
            const std::int32_t blocks = 5000 * f;
            progress.SetBarRange(Bar::CurrentFile, blocks);
            progress.SetBarPosition(Bar::CurrentFile, 0);
            for (std::int32_t b = 1; b <= blocks; ++b)
                progress.SetBarPosition(Bar::CurrentFile, b);
            progress.StepBar(Bar::AllFiles);
        }
    });
    int steps = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].bar != Bar::AllFiles || shown[i].position == 0)
            continue;
        ++steps;
        // The current-file bar shown last before this step: full, in the range of file `steps`.
        const ShownBars::Shown* before = nullptr;
        for (std::size_t j = 0; j < i; ++j)
            if (shown[j].bar == Bar::CurrentFile)
                before = &shown[j];
        QVERIFY(before != nullptr);
        QCOMPARE(before->max, 5000 * steps);
        QCOMPARE(before->position, before->max);
        QCOMPARE(shown[i].position, steps);
    }
    QCOMPARE(steps, kFiles);
}

QTEST_MAIN(JobThreadTest)
#include "job_thread_test.moc"
