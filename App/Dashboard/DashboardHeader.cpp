#include "Dashboard/DashboardHeader.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "Dashboard/StatusOrb.h"
#include "LinuxWording.h"
#include "Settings/DictationKeyUse.h"
#include "Theme/BorderlessButton.h"
#include "Theme/KMAccessibility.h"
#include "Theme/KMTheme.h"
#include "Theme/KeyCapView.h"
#include "Theme/LineClampLabel.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace {
constexpr qreal keyCapSize = 30;
constexpr qreal menuSymbolSize = 20;

// Super keys first, then Alt, then the function key: the order the keys are named in everywhere.
int keyRank(GlobalHotkey::Key key)
{
    switch (key) {
    case GlobalHotkey::Key::leftCommand:
    case GlobalHotkey::Key::rightCommand:
        return 0;
    case GlobalHotkey::Key::leftOption:
    case GlobalHotkey::Key::rightOption:
        return 1;
    case GlobalHotkey::Key::rightControl:
        return 2;
    case GlobalHotkey::Key::function:
        return 3;
    }
    return 4;
}
} // namespace

DashboardHeader::DashboardHeader(const Application& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_state(app.state())
    , m_orb(new StatusOrb(this))
    , m_status(new LineClampLabel(KMTheme::systemFont(13, QFont::Normal), 2, this))
    , m_keyCaps(new KeyCapView({}, keyCapSize, this))
    , m_hint(new LineClampLabel(KMTheme::systemFont(11, QFont::Normal), 1, this))
{
    const AppState& state = m_state;
    showKeys();
    auto* wordmark = new LineClampLabel(KMTheme::font(30, QFont::DemiBold), 1, this);
    wordmark->setText(QStringLiteral("Lumo"));
    wordmark->setColor(KMTheme::textPrimary);
    KMAccessibility::setRole(wordmark, QAccessible::Heading);
    m_status->setColor(KMTheme::textMuted);
    // What Lumo is doing: a screen reader hears each new status as it comes.
    KMAccessibility::setRole(m_status, QAccessible::StatusBar);
    m_status->setText(state.statusMessage());

    m_hint->setObjectName(QStringLiteral("keyHint"));
    m_hint->setColor(KMTheme::textMuted);
    m_hint->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(3);
    titles->addWidget(wordmark);
    titles->addWidget(m_status);

    auto* keys = new QVBoxLayout;
    keys->setContentsMargins(0, 0, 0, 0);
    keys->setSpacing(6);
    keys->addWidget(m_keyCaps, 0, Qt::AlignRight);
    keys->addWidget(m_hint, 0, Qt::AlignRight);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(m_orb, 0, Qt::AlignVCenter);
    row->addLayout(titles, 1);
    row->addLayout(keys, 0);
    row->setAlignment(keys, Qt::AlignVCenter);
    row->setAlignment(titles, Qt::AlignVCenter);

    connect(&state, &AppState::isRecordingChanged, this, &DashboardHeader::showDictationState);
    connect(&state, &AppState::isTranscribingChanged, this, &DashboardHeader::showDictationState);
    connect(&state, &AppState::statusMessageChanged, this,
            [this] { m_status->setText(m_state.statusMessage()); });
    connect(&state, &AppState::settingsChanged, this, &DashboardHeader::showKeys);
    connect(&state, &AppState::keyboardAccessChanged, this, &DashboardHeader::showKeys);
    showDictationState();
}

void DashboardHeader::addMenuButton(QMenu* menu)
{
    m_menuButton = new BorderlessButton(QString(), QStringLiteral("ellipsis.circle"), menuSymbolSize, this);
    m_menuButton->setObjectName(QStringLiteral("mainMenuButton"));
    //: Tooltip and accessible name of the main window's menu button
    const QString name = tr("Menu");
    m_menuButton->setToolTip(name);
    m_menuButton->setAccessibleName(name);
    // The desktop's key for a window's menu, as where the menu bar is a button.
    m_menuButton->setShortcut(QKeySequence(Qt::Key_F10));
    // Under the button, right edges aligned: the button sits at the window's right edge.
    connect(m_menuButton, &QAbstractButton::clicked, menu, [this, menu] {
        const QPoint corner(m_menuButton->width() - menu->sizeHint().width(), m_menuButton->height());
        menu->popup(m_menuButton->mapToGlobal(corner));
    });
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->addWidget(m_menuButton, 0, Qt::AlignTop);
}

QStringList DashboardHeader::shortcutKeyCaps(LumoShortcutChoice choice)
{
    const std::set<GlobalHotkey::Key> held = shortcutKeys(choice);
    QList<GlobalHotkey::Key> keys(held.cbegin(), held.cend());
    std::stable_sort(keys.begin(), keys.end(),
                     [](GlobalHotkey::Key a, GlobalHotkey::Key b) { return keyRank(a) < keyRank(b); });
    QStringList caps;
    for (const GlobalHotkey::Key key : std::as_const(keys)) {
        caps.append(keyName(key));
    }
    return caps;
}

// The keys, and how they are used once they work; until then, what they still need.
void DashboardHeader::showKeys()
{
    const KeyboardAccess access = m_app.keyboardAccess();
    const LumoShortcutChoice shortcut = m_state.settings().shortcut;
    const bool oneCap = !access.assignedTrigger.isEmpty() || DictationKeyUse::toggles(access);
    m_keyCaps->setKeys(oneCap ? QStringList{DictationKeyUse::key(shortcut, access)}
                              : shortcutKeyCaps(shortcut));
    QString hint = DictationKeyUse::shortNeed(access, m_app.wording());
    if (hint.isEmpty()) {
        //: Hero hint under the shortcut key caps
        hint = DictationKeyUse::toggles(access) ? LinuxWording::customShortcutUse()
                                                : tr("Hold — speak — release");
    }
    m_hint->setText(hint);
}

void DashboardHeader::showDictationState()
{
    m_orb->setState(m_state.isRecording(), m_state.isTranscribing());
}
