#include "SettingsWindow/Sections/VocabularyEditor.h"

#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/Sections/SettingsForm.h"

#include <QRegularExpression>
#include <QSignalBlocker>

VocabularyEditor::VocabularyEditor(LumoSettingsDraftHolder& draft, int minimumHeight, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_draft(draft)
{
    setFont(SettingsFormPage::bodyFont());
    setMinimumHeight(minimumHeight);
    setTabChangesFocus(true);
    //: Accessibility label of the vocabulary editor
    setAccessibleName(tr("Custom vocabulary"));
    setPlainText(text(m_draft.draft().vocabulary));
    connect(this, &QPlainTextEdit::textChanged, this, &VocabularyEditor::writeDraft);
    connect(&m_draft, &LumoSettingsDraftHolder::draftChanged, this, &VocabularyEditor::followDraft);
}

QString VocabularyEditor::text(const QStringList& vocabulary)
{
    return vocabulary.join(QLatin1Char('\n'));
}

QStringList VocabularyEditor::entries(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\x{0B}\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    QStringList list = text.split(lineBreak);
    for (QString& entry : list) {
        entry = entry.trimmed();
    }
    if (list == QStringList{QString()}) {
        return {};
    }
    return list;
}

void VocabularyEditor::writeDraft()
{
    const QStringList list = entries(toPlainText());
    m_draft.edit([&list](LumoSettingsDraft& draft) { draft.vocabulary = list; });
}

void VocabularyEditor::followDraft()
{
    const QStringList& vocabulary = m_draft.draft().vocabulary;
    if (entries(toPlainText()) == vocabulary) {
        return;
    }
    const QSignalBlocker blocker(this);
    setPlainText(text(vocabulary));
}
