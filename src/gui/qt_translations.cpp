/*
 * Translates the texts of Qt itself into the program's language. Apply removes the translators of
 * the previous language, then installs Qt's own catalogue if a folder has one, and after it the
 * program's PO catalogue. The application then asks them for each text, and installed_ owns them
 * until Remove.
 */
#include "qt_translations.h"

#include "platform/file_io.h"

#include "text/po_catalogue.h"
#include "text/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include <exception>

namespace trevo {
namespace {

QString Key(const char* context, const char* source) {
    // The separator keeps pairs apart that would otherwise join to the same key, such as "ab" with
    // "c" and "a" with "bc".
    return QString::fromUtf8(context) + QChar(0x04) + QString::fromUtf8(source);
}

} // namespace

bool PoTranslator::LoadCatalogue(const std::string& path) {
    texts_.clear();
    if (!FileExists(path))
        return false;
    std::string bytes;
    try {
        bytes = ReadWholeFile(path, kMaxConfigFileBytes);
    } catch (const std::exception&) {
        // Without it the dialogs stay in English, as they would without Qt's translations.
        return false;
    }
    // Entries without a context, such as a PO header, are left out.
    for (const PoEntry& entry : ParsePoCatalogue(bytes))
        if (!entry.Context.empty())
            texts_.emplace(Key(entry.Context.c_str(), entry.Msgid.c_str()),
                           QString::fromStdString(entry.Msgstr));
    // A catalogue that yields no entries counts as not loaded, so Apply does not install it.
    return !texts_.empty();
}

QString PoTranslator::translate(const char* context, const char* sourceText, const char*,
                                int) const {
    if (context == nullptr || sourceText == nullptr)
        return {};
    const auto found = texts_.find(Key(context, sourceText));
    // A null string means not found, and Qt goes on to the translator installed before this one.
    return found == texts_.end() ? QString() : found->second;
}

QtTranslations::~QtTranslations() {
    Remove();
}

void QtTranslations::Remove() {
    for (const std::unique_ptr<QTranslator>& translator : installed_)
        QCoreApplication::removeTranslator(translator.get());
    installed_.clear();
}

void QtTranslations::Apply(std::string_view code, const std::string& programFolder) {
    Remove();
    // Qt's source texts are already English.
    if (code == "en")
        return;
    const QLocale locale(QString::fromLatin1(code.data(), qsizetype(code.size())));
    // The folder name is joined without a separator, so programFolder must end in one.
    const QString folders[] = {QString::fromStdString(programFolder) +
                                   QStringLiteral("translations"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    // The program's folder is tried first, and the first catalogue that loads ends the search.
    for (const QString& folder : folders) {
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(qt.get());
            installed_.push_back(std::move(qt));
            break;
        }
    }
    // The program's own catalogue comes last, so it is asked first: it fills what Qt lacks.
    auto own = std::make_unique<PoTranslator>();
    if (own->LoadCatalogue(CataloguePath(programFolder, code, "qt"))) {
        QCoreApplication::installTranslator(own.get());
        installed_.push_back(std::move(own));
    }
}

} // namespace trevo
