#include "paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QVariant>

namespace trevo {
namespace {
constexpr const char* kPathProperty = "trevoPath";
}

// The core keeps paths as UTF-8 on Windows (it speaks UTF-16 to the system), and as the
// file system's own bytes elsewhere. QFile's name encoding would be the ANSI code page on
// Windows, which holds few of the characters a name can have.
QString PathText(const std::string& path) {
#if defined(Q_OS_WIN)
    return QString::fromStdString(path);
#else
    return QFile::decodeName(QByteArray::fromStdString(path));
#endif
}

std::string TextPath(const QString& text) {
#if defined(Q_OS_WIN)
    return text.toStdString();
#else
    return QFile::encodeName(text).toStdString();
#endif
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
        if (!url.isLocalFile())
            continue;
        // "file:///C:/data/a.txt" names C:\data\a.txt, "file://server/share/a.txt" the
        // share's file: the URL's path alone would be "/C:/data/a.txt" or "/share/a.txt".
        const QString local = url.toLocalFile();
        if (local.isEmpty())
            continue;
#if defined(Q_OS_WIN)
        paths.push_back(TextPath(QDir::toNativeSeparators(local)));
#else
        // A name's bytes that are not UTF-8 travel as %XX escapes, which toLocalFile shows as
        // U+FFFD: decoding the escapes gives the bytes the file system uses.
        const QByteArray bytes =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        paths.push_back(url.host().isEmpty() && PathText(bytes.toStdString()) == local
                            ? bytes.toStdString()
                            : TextPath(local));
#endif
    }
    return paths;
}

} // namespace trevo
