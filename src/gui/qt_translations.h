#pragma once
// The texts Qt itself shows in the window's language: the file dialogs' labels and buttons,
// the message boxes' buttons, the text fields' menus. Qt's own translations come from its
// translations folder (Debian's qt6-translations-l10n) or a "translations" folder beside the
// program; a language Qt has none for (Greek) takes them from the program's catalogue
// lang/qt.<code>.po, whose entries name Qt's context in msgctxt. English takes all away.

#include <QString>
#include <QTranslator>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace trevo {

// A translator that answers from a PO catalogue: msgctxt is the Qt context, msgid the
// source text.
class PoTranslator final : public QTranslator {
  public:
    // Reads the catalogue at path (a regular file of a sane size); false when there is none
    // or it cannot be read.
    bool LoadCatalogue(const std::string& path);
    bool isEmpty() const override { return texts_.empty(); }
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override;

  private:
    std::unordered_map<QString, QString> texts_; // context + '\x04' + source -> translation
};

class QtTranslations {
  public:
    ~QtTranslations();
    // Installs the translations of language code ("en", "el", "it") and removes those of
    // the language before; programFolder ends with its delimiter.
    void Apply(std::string_view code, const std::string& programFolder);

  private:
    void Remove();
    std::vector<std::unique_ptr<QTranslator>> installed_;
};

} // namespace trevo
