#pragma once
// Paths between the window's texts and the file system. The program keeps a path as the
// bytes the system gave (a file name need not be valid UTF-8 on Linux); a widget shows
// its text. A read-only field that shows a path keeps the bytes beside the text, so what a
// job opens is exactly the file that was chosen, dropped or named on the command line.

#include <QString>

#include <string>
#include <vector>

class QLineEdit;
class QMimeData;

namespace trevo {

// The text that shows a path, and the path that a text names: UTF-8 on Windows, the file
// system's name encoding elsewhere. Every path between a widget and the core goes through
// these two.
QString PathText(const std::string& path);
std::string TextPath(const QString& text);
std::vector<std::string> TextPaths(const QStringList& texts);

// Shows path in field and keeps its bytes there.
void SetFieldPath(QLineEdit* field, const std::string& path);
// The path a field names: the kept bytes while the field still shows the text made from
// them, else the text itself.
std::string FieldPath(const QLineEdit* field);

// The local files named by dropped URLs (others are left out), as the system names them
// ("C:\data\a.txt" on Windows), byte for byte (the URL's percent-encoding keeps bytes that
// are not UTF-8).
std::vector<std::string> DroppedPaths(const QMimeData* data);

} // namespace trevo
