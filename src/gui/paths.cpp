/*
 * Converts paths between bytes and widget text with QFile's name coding. Decoding can lose bytes,
 * so SetFieldPath stores the original ones as a property of the field and FieldPath returns them
 * while they still match what is shown.
 */
#include "paths.h"

#include <QByteArray>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QVariant>

namespace trevo {
namespace {
constexpr const char* kPathProperty = "trevoPath";
}

QString PathText(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string TextPath(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

std::vector<std::string> TextPaths(const QStringList& texts) {
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& text : texts)
        paths.push_back(TextPath(text));
    return paths;
}

void SetFieldPath(QLineEdit* field, const std::string& path) {
    field->setText(PathText(path));
    field->setProperty(kPathProperty, QByteArray::fromStdString(path));
}

std::string FieldPath(const QLineEdit* field) {
    const QVariant kept = field->property(kPathProperty);
    if (kept.isValid()) {
        const std::string path = kept.toByteArray().toStdString();
        // Text set without SetFieldPath leaves the old property in place: with bytes for a.wav
        // kept and b.wav shown, the comparison fails and the path comes from the text.
        if (PathText(path) == field->text())
            return path;
    }
    return TextPath(field->text());
}

std::vector<std::string> DroppedPaths(const QMimeData* data) {
    std::vector<std::string> paths;
    for (const QUrl& url : data->urls()) {
        // URLs that are not local files are skipped, so the result can be shorter than the drop,
        // or empty.
        if (!url.isLocalFile())
            continue;
        // The encoded path keeps a byte that is not UTF-8 as %XX; decoding the percent
        // escapes gives the bytes the file system uses.
        paths.push_back(
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    }
    return paths;
}

} // namespace trevo
