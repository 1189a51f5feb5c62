#pragma once

#include <QString>

// Text from outside (a transcript, a language model's answer) made safe to paste or store.
namespace PlainText {

// The text without control characters (C0, DEL and C1) other than tab and line feed: an escape sequence, a
// bell or a backspace would act on a terminal instead of being text. A carriage return, alone or before a
// line feed, is a line break and becomes one line feed.
QString withoutControlCharacters(const QString& text);

} // namespace PlainText
