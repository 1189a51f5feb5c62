#pragma once

#include "Platform/TextCaretLocator.h"

#include <QList>

#include <memory>

// The caret through the desktop's accessibility bus (AT-SPI). Focus changes are followed from the bus's
// focus events, so a lookup asks only the focused text for its extents. It runs while a key is held down:
// all of its calls together get `lookupLimitMs`. The bus reports device pixels; the answer is in Qt's.
class AtspiTextCaretLocator : public TextCaretLocator {
public:
    static constexpr int lookupLimitMs = 150;

    // `limitMs` replaces `lookupLimitMs` where no key waits for the answer: a program that checks where the
    // caret is on a machine busy with other work waits for the bus as long as it takes.
    explicit AtspiTextCaretLocator(int limitMs = lookupLimitMs);
    ~AtspiTextCaretLocator() override;

    // Connects to the accessibility bus and listens for focus changes; once only.
    void start() override;
    // False before start() and when the accessibility bus could not be reached; every lookup then answers
    // "no caret".
    bool isConnected() const;
    // Whether a focused accessible object is known (from a focus event since start()).
    bool hasFocusedObject() const;

    std::optional<QRectF> caretRect() override;

    // The rectangle a text reports for a range, as a caret candidate: it must be finite and have a size (a
    // zero-size answer is how toolkits say "unknown"), it is widened to at least 2 x 18, and it must meet
    // one of the screens.
    static std::optional<QRectF> candidateRect(const QRectF& reported, const QList<QRectF>& screens);
    // The caret bar for an empty selection: at the right edge of the character before the caret, else at
    // the left edge of the character after it.
    static QRectF caretBar(const QRectF& character, bool characterIsBeforeCaret);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
