#include "SettingsWindow/Sections/IntelligencePage.h"

#include "DisplayTexts.h"
#include "Settings/LumoSettingsSection.h"
#include "SettingsWindow/ApiKeyFields.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/Sections/ApiKeySection.h"
#include "SettingsWindow/Sections/AppRulesSection.h"
#include "SettingsWindow/Sections/LLMSelectionPicker.h"
#include "SettingsWindow/Sections/ModeEditorDialog.h"
#include "SettingsWindow/SettingsViewState.h"
#include "Theme/ElidedLabel.h"
#include "Theme/KMSymbols.h"
#include "Theme/SymbolLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int symbolColumnWidth = 20;

// The "Active" badge: the text in teal on a faint teal capsule.
class ActiveBadge : public QWidget {
public:
    explicit ActiveBadge(QWidget* parent)
        : QWidget(parent)
        //: Badge on the mode that dictations use now
        , m_text(IntelligencePage::tr("Active"))
        , m_font(KMTheme::systemFont(10, QFont::DemiBold))
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(m_font);
        return QSize(metrics.horizontalAdvance(m_text) + 12, metrics.height() + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = KMTheme::teal.resolved(this);
        fill.setAlphaF(0.18);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, fill);
        painter.setFont(m_font);
        painter.setPen(KMTheme::teal.resolved(this));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QFont m_font;
};

// One mode of the list: the whole row is the button that opens the editor, spacer included, so the parts
// drawn on it let the clicks through.
class ModeRow : public QAbstractButton {
public:
    ModeRow(const DictationMode& mode, bool active)
    {
        setObjectName(QStringLiteral("modeRow"));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(DisplayTexts::displayTitle(mode));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);

        auto* symbolColumn = new QWidget(this);
        symbolColumn->setFixedWidth(symbolColumnWidth);
        auto* symbolLayout = new QHBoxLayout(symbolColumn);
        symbolLayout->setContentsMargins(0, 0, 0, 0);
        symbolLayout->addWidget(new SymbolLabel(KMSymbols::modeSymbol(mode.symbolName), QString(),
                                                KMTheme::teal, KMTheme::systemFont(14, QFont::DemiBold),
                                                symbolColumn),
                                0, Qt::AlignCenter);
        layout->addWidget(symbolColumn);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(DisplayTexts::displayTitle(mode), this);
        title->setObjectName(QStringLiteral("modeRowTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setFont(SettingsFormPage::bodyFont());
        auto* subtitle = new ElidedLabel(DisplayTexts::displaySubtitle(mode), Qt::ElideRight, this);
        subtitle->setObjectName(QStringLiteral("modeRowSubtitle"));
        subtitle->setFont(SettingsFormPage::captionFont());
        mute(subtitle);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        if (active) {
            auto* badge = new ActiveBadge(this);
            badge->setObjectName(QStringLiteral("activeBadge"));
            layout->addWidget(badge);
        }
        layout->addWidget(new SymbolLabel(QStringLiteral("chevron.right"), QString(), KMTheme::textMuted,
                                          KMTheme::systemFont(10, QFont::Normal), this));
        for (QWidget* part : findChildren<QWidget*>()) {
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!underMouse()) {
            return;
        }
        QPainter painter(this);
        painter.fillRect(rect(), KMTheme::surfaceHover.resolved(this));
    }
};

QString ollamaAddress()
{
    return LLMProvider::ollama()
        .defaultBaseURL()
        ->adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString();
}
} // namespace

IntelligencePage::IntelligencePage(SettingsPageContext context, DesktopApplications& applications,
                                   QWidget* parent)
    : SettingsFormPage(title(LumoSettingsSection::intelligence), parent)
    , m_context(context)
{
    addSection(makeDefaultModelSection());
    for (const LumoCredentialProvider provider :
         {LumoCredentialProvider::openAI, LumoCredentialProvider::groq, LumoCredentialProvider::anthropic,
          LumoCredentialProvider::gemini}) {
        auto* section = new ApiKeySection(m_context.keys, provider);
        m_keySections.insert(provider, section);
        addSection(section);
    }
    addSection(makeModesSection());
    auto* rules = new AppRulesSection(m_context.draft, applications, m_context.view.wording());
    rules->setObjectName(QStringLiteral("appRulesSection"));
    addSection(rules);

    showDefaultModel();
    showModes();
    connect(&m_context.draft, &LumoSettingsDraftHolder::draftChanged, this, [this] {
        showDefaultModel();
        showModes();
    });
    // The warning follows the key field as the user types, before the key is saved.
    connect(&m_context.keys, &ApiKeyFields::keyTextChanged, this, &IntelligencePage::showDefaultModel);
    connect(&m_context.view, &SettingsViewState::installedCLIToolsChanged, this, [this] {
        m_defaultModelPicker->setInstalledCLITools(m_context.view.installedCLITools());
        if (m_modeEditor) {
            m_modeEditor->setInstalledCLITools(m_context.view.installedCLITools());
        }
    });
}

SettingsFormSection* IntelligencePage::makeDefaultModelSection()
{
    auto* section = new SettingsFormSection(
        //: Settings section header
        tr("Default model"),
        //: Settings section footer
        tr("Modes that rewrite or answer use this model unless they pin their own. Raw works without any "
           "model."));
    section->setObjectName(QStringLiteral("defaultModelSection"));
    LLMSelectionPicker::Binding binding{
        [](const LumoSettingsDraft& draft) { return draft.defaultLLM; },
        [](LumoSettingsDraft& draft, const std::optional<LLMSelection>& llm) { draft.defaultLLM = llm; }};
    m_defaultModelPicker = new LLMSelectionPicker(m_context.draft, std::move(binding), {},
                                                  m_context.view.installedCLITools(), section);

    m_statusRow = new QWidget;
    m_statusRow->setObjectName(QStringLiteral("defaultModelStatus"));
    auto* layout = new QHBoxLayout(m_statusRow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_statusSymbol = new SymbolLabel(QString(), QString(), KMTheme::systemGreen, bodyFont(), m_statusRow);
    m_statusText = new TintedLabel(QString(), KMTheme::systemGreen, bodyFont(), m_statusRow);
    m_statusText->setObjectName(QStringLiteral("defaultModelStatusText"));
    m_statusText->setWordWrap(true);
    layout->addWidget(m_statusSymbol, 0, Qt::AlignTop);
    layout->addWidget(m_statusText, 1);
    section->addRow(m_statusRow);
    return section;
}

SettingsFormSection* IntelligencePage::makeModesSection()
{
    m_modesSection = new SettingsFormSection(
        //: Settings section header
        tr("Modes"), m_context.view.wording().modesFooter());
    m_modesSection->setObjectName(QStringLiteral("modesSection"));
    //: Button that adds a new dictation mode and opens it in the editor
    auto* add = new QPushButton(tr("Add mode"));
    add->setObjectName(QStringLiteral("addModeButton"));
    add->setIcon(KMSymbols::icon(QStringLiteral("plus"), KMTheme::teal.resolved(this)));
    add->setFlat(true);
    add->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(add, &QPushButton::clicked, this, &IntelligencePage::addMode);
    m_modesSection->addRow(add);
    return m_modesSection;
}

void IntelligencePage::showDefaultModel()
{
    const std::optional<LLMSelection>& model = m_context.draft.draft().defaultLLM;
    std::optional<LumoCredentialProvider> keyHolder;
    if (model) {
        keyHolder = credentialProvider(model->provider);
    }
    for (ApiKeySection* section : std::as_const(m_keySections)) {
        section->setVisible(keyHolder.has_value() && section->provider() == *keyHolder);
    }

    const auto showStatus = [this](const QString& symbol, const QString& text, KMAdaptiveColor tint) {
        m_statusSymbol->setContent(symbol, QString(), tint);
        m_statusText->setText(text);
        m_statusText->setTint(tint);
        m_statusRow->setVisible(true);
    };
    m_statusRow->setVisible(false);
    if (!model) {
        return;
    }
    if (keyHolder && !m_context.keys.hasKey(*keyHolder)) {
        showStatus(QStringLiteral("exclamationmark.triangle.fill"),
                   //: Status under the default model when its provider's key is missing
                   tr("Missing API key — add it below."), KMTheme::systemOrange);
    } else if (model->provider.kind() == LLMProvider::Case::ollama) {
        showStatus(QStringLiteral("lock.fill"),
                   //: Status under Ollama as default model; %1 is the local server's address
                   tr("Runs against %1 — this chain sends nothing to the cloud. Start Ollama if it isn't "
                      "running.")
                       .arg(ollamaAddress()),
                   KMTheme::systemGreen);
    }
    // A command-line tool gets no status line: the picker's own note under it already says that no key is
    // needed (and no lock: the tool sends the text to its vendor).
}

void IntelligencePage::showModes()
{
    // The old rows go once the event that changed the draft is over: one of them may be its sender.
    for (QWidget* row : std::as_const(m_modeRows)) {
        row->hide();
        row->deleteLater();
    }
    m_modeRows.clear();
    const LumoSettingsDraft& draft = m_context.draft.draft();
    for (qsizetype index = 0; index < draft.modes.size(); ++index) {
        const DictationMode& mode = draft.modes.at(index);
        auto* row = new ModeRow(mode, mode.id == draft.selectedModeID);
        connect(row, &QAbstractButton::clicked, this, [this, index] { openModeEditor(int(index)); });
        m_modesSection->insertRow(int(index), row);
        m_modeRows.append(row);
    }
}

void IntelligencePage::addMode()
{
    DictationMode mode;
    mode.id = QUuid::createUuid();
    //: Name of a newly added mode
    mode.name = tr("New mode");
    mode.symbolName = QStringLiteral("star");
    mode.behavior = DictationMode::Behavior::rewrite;
    m_context.draft.edit([&mode](LumoSettingsDraft& draft) { draft.modes.append(mode); });
    openModeEditor(int(m_context.draft.draft().modes.size()) - 1);
}

ModeEditorDialog* IntelligencePage::modeEditor() const
{
    return m_modeEditor;
}

void IntelligencePage::openModeEditor(int index)
{
    const QList<DictationMode>& modes = m_context.draft.draft().modes;
    if (m_modeEditor || index < 0 || index >= modes.size()) {
        return;
    }
    std::function<void()> onDelete;
    if (!modes.at(index).isBuiltIn) {
        onDelete = [this, index] {
            // Nothing else changes: the active mode and any rule naming this one are left as they are.
            m_context.draft.edit([index](LumoSettingsDraft& draft) {
                if (index < draft.modes.size()) {
                    draft.modes.removeAt(index);
                }
            });
        };
    }
    m_editingModeIndex = index;
    m_modeEditor = new ModeEditorDialog(m_context.draft, index, m_context.view.installedCLITools(),
                                        std::move(onDelete), this);
    connect(m_modeEditor, &QDialog::finished, this, [this] {
        m_editingModeIndex.reset();
        if (m_modeEditor) {
            m_modeEditor->deleteLater();
            m_modeEditor.clear();
        }
    });
    m_modeEditor->open();
}
