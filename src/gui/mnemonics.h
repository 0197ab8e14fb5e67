#pragma once
// Alt+letter keys for the window's captions. The resource strings carry no "&": one string
// serves controls that are shown together (the Split tab and the Split button), and a letter
// must be free among the controls of a page in every language, so the letters are chosen here
// when the texts are put on the controls. What is shown stays the resource string's text,
// with one letter underlined.

#include <QString>

class QAbstractButton;
class QTabWidget;

namespace trevo {

// The caption as it is shown: without its marker, "&&" read as one "&".
QString PlainCaption(const QString& caption);

// The plain caption with a marker before one letter that is not among taken (lower-case
// letters): a letter that starts a word before any other, a letter without accents before
// one with them, a digit only when no letter is free. Without any free character the caption
// gets no marker. Every "&" of the caption is kept as text. The chosen letter joins taken.
QString MarkMnemonic(const QString& plain, QString& taken);

// Gives every tab of the window's page control, and on each of its pages every captioned
// button, inner tab and label with a buddy, a letter that nothing else shown with it has.
// The captions are read back from the controls, so this runs after they got their texts.
void AssignMnemonics(QTabWidget* pages);

// Puts a new caption on a button whose page already has its letters (a job button that now
// reads "Abort"): its letter is one that the page's other controls leave free.
void SetCaption(QAbstractButton* button, const QString& plain);

} // namespace trevo
