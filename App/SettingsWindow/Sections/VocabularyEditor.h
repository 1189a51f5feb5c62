#pragma once

#include <QPlainTextEdit>
#include <QStringList>

class LumoSettingsDraftHolder;

// The multi-line editor of the draft's vocabulary: one entry per line. Every edit is written into the draft
// at once, each line trimmed of its blanks (an empty line is an empty entry). The editor keeps what the user
// typed while it reads as the draft's list, so a blank typed between two words stays where it is; when the
// list changes elsewhere (the same editor on another page) it shows the list.
class VocabularyEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    VocabularyEditor(LumoSettingsDraftHolder& draft, int minimumHeight, QWidget* parent = nullptr);

    // The list as the editor shows it: the entries joined by line feeds.
    static QString text(const QStringList& vocabulary);
    // The list an edited text stands for: every line-break character ends an entry (so a carriage return
    // followed by a line feed leaves an empty entry between them), and each entry is trimmed of blanks.
    static QStringList entries(const QString& text);

private:
    void writeDraft();
    void followDraft();

    LumoSettingsDraftHolder& m_draft;
};
