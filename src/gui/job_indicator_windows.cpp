// The job indicator on Windows: the progress on the window's task bar button
// (ITaskbarList3), and a flash of the button when a job ends while the user works elsewhere.
#include "desktop_backends.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <memory>

#include <shobjidl.h>
#include <windows.h>

namespace trevo {
namespace {

class TaskbarJobIndicator final : public JobIndicator {
  public:
    explicit TaskbarJobIndicator(QWidget* window) : window_(window) {}
    ~TaskbarJobIndicator() override {
        if (taskbar_)
            taskbar_->Release();
    }
    TaskbarJobIndicator(const TaskbarJobIndicator&) = delete;
    TaskbarJobIndicator& operator=(const TaskbarJobIndicator&) = delete;

    void ShowProgress(double fraction) override {
        const int percent = fraction < 0 ? -1 : static_cast<int>(std::floor(fraction * 100));
        if (percent == shownPercent_ || !window_ || !Taskbar())
            return;
        shownPercent_ = percent;
        const HWND handle = reinterpret_cast<HWND>(window_->window()->winId());
        if (percent < 0) {
            taskbar_->SetProgressState(handle, TBPF_NOPROGRESS);
            return;
        }
        taskbar_->SetProgressState(handle, TBPF_NORMAL);
        taskbar_->SetProgressValue(handle, static_cast<ULONGLONG>(percent), 100);
    }

    void Notify(const QString&, const QString&) override {
        if (window_)
            QApplication::alert(window_->window());
    }

  private:
    // The task bar's interface, made on first use; null where there is none (a server
    // without the shell).
    ITaskbarList3* Taskbar() {
        if (!taskbar_ && !tried_) {
            tried_ = true;
            void* made = nullptr;
            if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_ITaskbarList3, &made))) {
                taskbar_ = static_cast<ITaskbarList3*>(made);
                if (FAILED(taskbar_->HrInit())) {
                    taskbar_->Release();
                    taskbar_ = nullptr;
                }
            }
        }
        return taskbar_;
    }

    QPointer<QWidget> window_;
    ITaskbarList3* taskbar_ = nullptr;
    bool tried_ = false;
    int shownPercent_ = -1;
};

} // namespace

std::unique_ptr<JobIndicator> MakeSystemJobIndicator(QWidget* window) {
    return std::make_unique<TaskbarJobIndicator>(window);
}

} // namespace trevo
