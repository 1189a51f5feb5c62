#include "SettingsWindow/Sections/ModeEditorDialog.h"

#include "DisplayTexts.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/Sections/LLMSelectionPicker.h"
#include "SettingsWindow/Sections/SettingsForm.h"
#include "Theme/DestructiveButton.h"
#include "Theme/KMSymbols.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
constexpr int editorWidth = 480;
constexpr int editorHeight = 560;
constexpr int rawEditorHeight = 280;
constexpr int promptHeight = 140;
constexpr int buttonMargin = 14;

QString behaviorText(DictationMode::Behavior behavior)
{
    switch (behavior) {
    case DictationMode::Behavior::insertRaw:
        //: Mode behaviour option
        return ModeEditorDialog::tr("Insert raw transcript");
    case DictationMode::Behavior::rewrite:
        //: Mode behaviour option
        return ModeEditorDialog::tr("Rewrite the transcript");
    case DictationMode::Behavior::answer:
        //: Mode behaviour option
        return ModeEditorDialog::tr("Answer the transcript");
    }
    Q_UNREACHABLE();
}
} // namespace

ModeEditorDialog::ModeEditorDialog(LumoSettingsDraftHolder& draft, int modeIndex,
                                   QList<LumoCLITool> installedCLITools, std::function<void()> onDelete,
                                   QWidget* parent)
    : QDialog(parent)
    , m_draft(draft)
    , m_modeIndex(modeIndex)
    , m_onDelete(std::move(onDelete))
    , m_symbolPicker(new QComboBox)
    , m_behaviorPicker(new QComboBox)
    //: Mode editor section header
    , m_instructionsSection(new SettingsFormSection(tr("Instructions to the LLM"),
                                                    //: Mode editor section footer
                                                    tr("The transcript is sent as the user message; these "
                                                       "instructions steer what comes back.")))
    , m_promptEditor(new QPlainTextEdit)
    //: Mode editor section header
    , m_modelSection(new SettingsFormSection(tr("Model"),
                                             //: Mode editor section footer
                                             tr("“App default” uses the model chosen under Intelligence.")))
{
    setObjectName(QStringLiteral("modeEditor"));
    const DictationMode initial = mode().value_or(DictationMode{});
    setWindowTitle(DisplayTexts::displayTitle(initial));

    auto* basics = new SettingsFormSection(QString(), QString());
    if (initial.isBuiltIn) {
        auto* name = new QLabel(DisplayTexts::displayTitle(initial));
        name->setObjectName(QStringLiteral("modeNameLabel"));
        name->setTextFormat(Qt::PlainText);
        name->setFont(SettingsFormPage::bodyFont());
        //: Mode editor row label
        basics->addLabeledRow(tr("Name"), name);
    } else {
        m_nameField = new QLineEdit;
        m_nameField->setObjectName(QStringLiteral("modeNameField"));
        m_nameField->setMinimumWidth(220);
        // Written as typed: an empty or repeated name is the user's to fix.
        connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString& name) {
            editMode([&name](DictationMode& edited) { edited.name = name; });
        });
        //: Mode editor row label
        basics->addLabeledRow(tr("Name"), m_nameField);
    }

    m_symbolPicker->setObjectName(QStringLiteral("modeSymbolPicker"));
    m_symbolPicker->setIconSize(QSize(18, 18));
    for (const QString& symbol : symbolNames()) {
        m_symbolPicker->addItem(QString(), symbol);
        m_symbolPicker->setItemData(m_symbolPicker->count() - 1, symbol, Qt::AccessibleTextRole);
    }
    paintSymbolOptions();
    connect(m_symbolPicker, &QComboBox::activated, this, [this](int index) {
        const QString symbol = m_symbolPicker->itemData(index).toString();
        editMode([&symbol](DictationMode& edited) { edited.symbolName = symbol; });
    });
    //: Mode editor row label
    basics->addLabeledRow(tr("Symbol"), m_symbolPicker);

    m_behaviorPicker->setObjectName(QStringLiteral("modeBehaviorPicker"));
    for (const auto behavior : {DictationMode::Behavior::insertRaw, DictationMode::Behavior::rewrite,
                                DictationMode::Behavior::answer}) {
        m_behaviorPicker->addItem(behaviorText(behavior), static_cast<int>(behavior));
    }
    m_behaviorPicker->setEnabled(!initial.isBuiltIn);
    connect(m_behaviorPicker, &QComboBox::activated, this, [this](int index) {
        const auto behavior = static_cast<DictationMode::Behavior>(m_behaviorPicker->itemData(index).toInt());
        editMode([behavior](DictationMode& edited) { edited.behavior = behavior; });
    });
    //: Mode editor row label
    basics->addLabeledRow(tr("Behavior"), m_behaviorPicker);

    m_promptEditor->setObjectName(QStringLiteral("modePromptEditor"));
    m_promptEditor->setFont(KMTheme::systemFont(12, QFont::Normal));
    // Its own height, not the form's leftover: the model section below must fit the editor's height.
    m_promptEditor->setFixedHeight(promptHeight);
    m_promptEditor->setTabChangesFocus(true);
    connect(m_promptEditor, &QPlainTextEdit::textChanged, this, [this] {
        const QString prompt = m_promptEditor->toPlainText();
        editMode([&prompt](DictationMode& edited) { edited.systemPrompt = prompt; });
    });
    m_instructionsSection->addRow(m_promptEditor);

    const int index = m_modeIndex;
    LLMSelectionPicker::Binding binding{
        [index](const LumoSettingsDraft& edited) {
            return index < edited.modes.size() ? edited.modes.at(index).llm : std::nullopt;
        },
        [index](LumoSettingsDraft& edited, const std::optional<LLMSelection>& llm) {
            if (index < edited.modes.size()) {
                edited.modes[index].llm = llm;
            }
        }};
    m_modelPicker = new LLMSelectionPicker(m_draft, std::move(binding), {.allowsDefault = true},
                                           std::move(installedCLITools), m_modelSection);

    auto* content = new QWidget;
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(20, 14, 20, 0);
    sections->setSpacing(14);
    sections->addWidget(basics);
    sections->addWidget(m_instructionsSection);
    sections->addWidget(m_modelSection);
    sections->addStretch(1);
    auto* scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes to the editor's controls, never to the area, which follows the focus as it moves.
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroller->setWidget(content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scroller, 1);
    layout->addWidget(makeButtonRow(m_onDelete && !initial.isBuiltIn));

    showMode();
    connect(&m_draft, &LumoSettingsDraftHolder::draftChanged, this, &ModeEditorDialog::showMode);
}

void ModeEditorDialog::setInstalledCLITools(QList<LumoCLITool> installedCLITools)
{
    m_modelPicker->setInstalledCLITools(std::move(installedCLITools));
}

const QStringList& ModeEditorDialog::symbolNames()
{
    static const QStringList names{
        QStringLiteral("sparkles"),
        QStringLiteral("briefcase"),
        QStringLiteral("waveform"),
        QStringLiteral("questionmark.bubble"),
        QStringLiteral("chevron.left.forwardslash.chevron.right"),
        QStringLiteral("envelope"),
        QStringLiteral("text.bubble"),
        QStringLiteral("list.bullet"),
        QStringLiteral("globe"),
        QStringLiteral("star"),
        QStringLiteral("pencil"),
        QStringLiteral("bolt"),
    };
    return names;
}

void ModeEditorDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        paintSymbolOptions();
    }
}

void ModeEditorDialog::paintSymbolOptions()
{
    const QColor colour = KMTheme::textPrimary.resolved(this);
    for (int index = 0; index < m_symbolPicker->count(); ++index) {
        m_symbolPicker->setItemIcon(index,
                                    KMSymbols::icon(m_symbolPicker->itemData(index).toString(), colour));
    }
}

std::optional<DictationMode> ModeEditorDialog::mode() const
{
    const QList<DictationMode>& modes = m_draft.draft().modes;
    if (m_modeIndex < 0 || m_modeIndex >= modes.size()) {
        return std::nullopt;
    }
    return modes.at(m_modeIndex);
}

void ModeEditorDialog::editMode(const std::function<void(DictationMode&)>& change)
{
    const int index = m_modeIndex;
    m_draft.edit([index, &change](LumoSettingsDraft& edited) {
        if (index >= 0 && index < edited.modes.size()) {
            change(edited.modes[index]);
        }
    });
}

void ModeEditorDialog::showMode()
{
    const std::optional<DictationMode> shown = mode();
    if (!shown) {
        // The mode is gone (deleted here or elsewhere): nothing is left to edit.
        reject();
        return;
    }
    if (m_nameField && m_nameField->text() != shown->name) {
        m_nameField->setText(shown->name);
    }
    {
        const QSignalBlocker blocker(m_symbolPicker);
        // A symbol this editor does not offer stays as it is, with no option marked.
        m_symbolPicker->setCurrentIndex(m_symbolPicker->findData(shown->symbolName));
    }
    {
        const QSignalBlocker blocker(m_behaviorPicker);
        m_behaviorPicker->setCurrentIndex(m_behaviorPicker->findData(static_cast<int>(shown->behavior)));
    }
    if (m_promptEditor->toPlainText() != shown->systemPrompt) {
        const QSignalBlocker blocker(m_promptEditor);
        m_promptEditor->setPlainText(shown->systemPrompt);
    }
    const bool usesModel = shown->behavior != DictationMode::Behavior::insertRaw;
    m_instructionsSection->setVisible(usesModel);
    m_modelSection->setVisible(usesModel);
    setFixedSize(editorWidth, usesModel ? editorHeight : rawEditorHeight);
}

QWidget* ModeEditorDialog::makeButtonRow(bool deletable)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(buttonMargin, buttonMargin, buttonMargin, buttonMargin);
    if (deletable) {
        //: Deletes the mode shown in the editor, without asking
        auto* remove = new DestructiveButton(tr("Delete mode"), row);
        remove->setObjectName(QStringLiteral("deleteModeButton"));
        remove->setAutoDefault(false);
        connect(remove, &QPushButton::clicked, this, [this] {
            m_onDelete();
            // When the deleted mode was the last one, the changed draft has closed the editor already.
            if (isVisible()) {
                accept();
            }
        });
        layout->addWidget(remove);
    }
    layout->addStretch(1);
    //: Closes the mode editor; every change is already saved
    auto* done = new QPushButton(tr("Done"), row);
    done->setObjectName(QStringLiteral("modeDoneButton"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(done);
    return row;
}
