#pragma once
// The program's message box: a modal box with a text and an OK button, titled with the
// application title. Tests install a recorder instead, so no test waits on a modal box.

#include <QString>

#include <functional>

class QWidget;

namespace trevo {

class MessageBox {
public:
    static void Show(QWidget* parent, const QString& text);

    // While a recorder is installed, Show hands it the text and returns at once.
    using Recorder = std::function<void(const QString& text)>;
    static void SetRecorder(Recorder recorder);
};

} // namespace trevo
