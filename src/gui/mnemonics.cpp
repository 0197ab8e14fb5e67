#include "mnemonics.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTabWidget>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace trevo {
namespace {

// The letters that a button's page gives to its other controls.
constexpr const char* kOthersProperty = "trevoOtherMnemonics";

QString Escaped(const QString& plain) {
    QString text = plain;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QChar Key(QChar c) {
    return c.toCaseFolded();
}

// One control with a caption, and how to put a marked caption on it.
struct Captioned {
    QString plain;
    std::function<void(const QString&)> set;
    QAbstractButton* button = nullptr;
    QChar letter;
};

// The characters of a caption that can carry its letter, best first (see MarkMnemonic), each
// with the place where it is marked.
std::vector<std::pair<QChar, qsizetype>> Candidates(const QString& plain) {
    const auto wordStart = [&](qsizetype i) { return i == 0 || !plain[i - 1].isLetterOrNumber(); };
    const auto unaccented = [&](qsizetype i) { return plain[i].decomposition().isEmpty(); };
    const std::function<bool(qsizetype)> classes[] = {
        [&](qsizetype i) { return plain[i].isLetter() && unaccented(i) && wordStart(i); },
        [&](qsizetype i) { return plain[i].isLetter() && unaccented(i); },
        [&](qsizetype i) { return plain[i].isLetter(); },
        [&](qsizetype i) { return plain[i].isDigit(); },
    };
    std::vector<std::pair<QChar, qsizetype>> found;
    for (const auto& inClass : classes)
        for (qsizetype i = 0; i < plain.size(); ++i)
            if (inClass(i) && std::none_of(found.begin(), found.end(),
                                           [&](const auto& f) { return f.first == Key(plain[i]); }))
                found.emplace_back(Key(plain[i]), i);
    return found;
}

QString Marked(const QString& plain, qsizetype at) {
    return Escaped(plain.left(at)) + QLatin1Char('&') + Escaped(plain.mid(at));
}

// Letters for captions shown together, each one of its own where that is possible at all:
// each caption in turn takes its best free letter, or one that an earlier caption gives up
// for another of its own (an augmenting path). Letters owned by -1 are fixed.
class LetterMatching {
  public:
    explicit LetterMatching(std::vector<QString> captions) : captions_(std::move(captions)) {
        for (const QString& caption : captions_)
            candidates_.push_back(Candidates(caption));
        chosen_.assign(captions_.size(), -1);
    }
    void Fix(const QString& letters) {
        for (const QChar c : letters)
            owner_[c] = -1;
    }
    void Solve() {
        for (std::size_t i = 0; i < captions_.size(); ++i) {
            visited_.clear();
            Place(static_cast<int>(i));
        }
    }
    // The caption with its marker, or escaped without one when no letter was left for it.
    QString Caption(std::size_t i) const {
        if (chosen_[i] < 0)
            return Escaped(captions_[i]);
        return Marked(captions_[i], candidates_[i][static_cast<std::size_t>(chosen_[i])].second);
    }
    QChar Letter(std::size_t i) const {
        return chosen_[i] < 0 ? QChar()
                              : candidates_[i][static_cast<std::size_t>(chosen_[i])].first;
    }

  private:
    bool Place(int caption) {
        const auto& mine = candidates_[static_cast<std::size_t>(caption)];
        // A free letter first, so that a caption moves others off their best letters only
        // when nothing else is left for it.
        for (std::size_t k = 0; k < mine.size(); ++k) {
            if (owner_.contains(mine[k].first))
                continue;
            owner_[mine[k].first] = caption;
            chosen_[static_cast<std::size_t>(caption)] = static_cast<int>(k);
            return true;
        }
        for (std::size_t k = 0; k < mine.size(); ++k) {
            const QChar letter = mine[k].first;
            if (visited_.contains(letter))
                continue;
            visited_ += letter;
            const auto owned = owner_.find(letter);
            if (owned != owner_.end() && (owned->second < 0 || !Place(owned->second)))
                continue;
            owner_[letter] = caption;
            chosen_[static_cast<std::size_t>(caption)] = static_cast<int>(k);
            return true;
        }
        return false;
    }

    std::vector<QString> captions_;
    std::vector<std::vector<std::pair<QChar, qsizetype>>> candidates_;
    std::vector<int> chosen_; // index into candidates_, -1 for none
    std::map<QChar, int> owner_;
    QString visited_;
};

// What an Alt+letter reaches on one page, besides the page tabs.
std::vector<Captioned> PageControls(QWidget* page) {
    std::vector<Captioned> controls;
    for (QTabWidget* inner : page->findChildren<QTabWidget*>())
        for (int i = 0; i < inner->count(); ++i)
            controls.push_back({PlainCaption(inner->tabText(i)),
                                [inner, i](const QString& text) { inner->setTabText(i, text); },
                                nullptr,
                                {}});
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        // A dialog's buttons are its own; an icon has nothing to underline.
        if (button->window() != page->window() || button->text().isEmpty())
            continue;
        controls.push_back({PlainCaption(button->text()),
                            [button](const QString& text) { button->setText(text); },
                            button,
                            {}});
    }
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->buddy() && !label->text().isEmpty())
            controls.push_back({PlainCaption(label->text()),
                                [label](const QString& text) { label->setText(text); },
                                nullptr,
                                {}});
    return controls;
}

} // namespace

QString PlainCaption(const QString& caption) {
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        else if (caption[i] == QLatin1Char('&'))
            continue;
        plain += caption[i];
    }
    return plain;
}

QString MarkMnemonic(const QString& plain, QString& taken) {
    for (const auto& [letter, at] : Candidates(plain)) {
        if (taken.contains(letter))
            continue;
        taken += letter;
        return Marked(plain, at);
    }
    return Escaped(plain);
}

void AssignMnemonics(QTabWidget* pages) {
    // The page tabs are shown with every page, so their letters are the same on all. They are
    // chosen with the page that has the most captions, where letters are scarcest.
    std::vector<QString> tabs;
    for (int i = 0; i < pages->count(); ++i)
        tabs.push_back(PlainCaption(pages->tabText(i)));
    std::vector<std::vector<Captioned>> controls;
    int busiest = 0;
    for (int p = 0; p < pages->count(); ++p) {
        controls.push_back(PageControls(pages->widget(p)));
        if (controls.back().size() > controls[static_cast<std::size_t>(busiest)].size())
            busiest = p;
    }

    QString tabLetters;
    const auto solvePage = [&](int p, bool withTabs) {
        std::vector<Captioned>& page = controls[static_cast<std::size_t>(p)];
        std::vector<QString> captions = withTabs ? tabs : std::vector<QString>();
        for (const Captioned& control : page)
            captions.push_back(control.plain);
        LetterMatching matching(captions);
        matching.Fix(tabLetters);
        matching.Solve();
        const std::size_t first = withTabs ? tabs.size() : 0;
        if (withTabs)
            for (std::size_t i = 0; i < tabs.size(); ++i) {
                pages->setTabText(static_cast<int>(i), matching.Caption(i));
                if (!matching.Letter(i).isNull())
                    tabLetters += matching.Letter(i);
            }
        QString taken = tabLetters;
        for (std::size_t i = 0; i < page.size(); ++i) {
            page[i].set(matching.Caption(first + i));
            page[i].letter = matching.Letter(first + i);
            if (!page[i].letter.isNull())
                taken += page[i].letter;
        }
        // A job button's other captions take what the rest of the page leaves free.
        for (const Captioned& control : page) {
            if (!control.button)
                continue;
            QString others = taken;
            if (!control.letter.isNull())
                others.remove(control.letter);
            control.button->setProperty(kOthersProperty, others);
        }
    };
    solvePage(busiest, true);
    for (int p = 0; p < pages->count(); ++p)
        if (p != busiest)
            solvePage(p, false);
}

void SetCaption(QAbstractButton* button, const QString& plain) {
    QString taken = button->property(kOthersProperty).toString();
    button->setText(MarkMnemonic(plain, taken));
}

} // namespace trevo
