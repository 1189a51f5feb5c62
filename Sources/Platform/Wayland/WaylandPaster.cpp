#include "Platform/Wayland/WaylandPaster.h"

#include "Foundation/Completion.h"
#include "Foundation/Detached.h"
#include "Platform/DesktopApplications.h"
#include "Platform/Wayland/PortalRemoteDesktopKeyboard.h"
#include "Platform/Wayland/PortalRequest.h"
#include "Platform/Wayland/WaylandClipboardPaster.h"
#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandDataControl.h"
#include "Platform/Wayland/WaylandSyntheticPaste.h"
#include "Platform/Wayland/WaylandVirtualKeyboard.h"

#include <QPointer>

namespace {
// A desktop that declines the remote-desktop session leaves the chord unsendable: the text then waits on
// the clipboard, and the HUD says so at each paste.
QCoro::Task<void> startRemoteKeyboard(QPointer<PortalRemoteDesktopKeyboard> keyboard)
{
    try {
        co_await keyboard->start();
    } catch (const PortalError&) {
    }
}
} // namespace

WaylandPaster::WaylandPaster(std::shared_ptr<DesktopApplications> applications, const QString& display,
                             QObject* parent)
    : TextPaster(parent)
    , m_applications(std::move(applications))
    , m_connection(std::make_unique<WaylandConnection>(display))
    , m_clipboard(std::make_unique<WaylandDataControl>(*m_connection))
    , m_primary(std::make_unique<WaylandDataControl>(*m_connection, WaylandDataControl::Selection::primary))
    , m_virtualKeyboard(std::make_unique<WaylandVirtualKeyboard>(display))
    , m_remoteKeyboard(std::make_unique<PortalRemoteDesktopKeyboard>())
    , m_keys(std::make_unique<WaylandSyntheticPaste>(
          QList<ChordKeyboard*>{m_virtualKeyboard.get(), m_remoteKeyboard.get()}, *m_applications,
          *m_clipboard, m_primary.get()))
    , m_paster(std::make_unique<WaylandClipboardPaster>(*m_clipboard, *m_keys, m_primary.get()))
{
    connect(m_paster.get(), &WaylandClipboardPaster::restoreSettled, this, &TextPaster::restoreSettled);
    for (const auto settled : {&WaylandClipboardPaster::textTaken, &WaylandClipboardPaster::givenUp,
                               &WaylandClipboardPaster::restoreSettled}) {
        connect(m_paster.get(), settled, this, &TextPaster::targetSettled);
    }
    // Made now rather than at the first paste: on a seat without another keyboard, the focused window
    // learns of a keyboard only once one exists, and keys typed on a keyboard it has not yet seen are lost.
    if (!m_virtualKeyboard->isAvailable()) {
        startDetached(startRemoteKeyboard(m_remoteKeyboard.get()), QStringLiteral("remote-desktop keyboard"));
    }
}

WaylandPaster::~WaylandPaster() = default;

void WaylandPaster::saveClipboard()
{
    m_paster->saveClipboard();
}

bool WaylandPaster::awaitsTarget() const
{
    return m_paster->awaitsTarget();
}

QCoro::Task<PasteOutcome> WaylandPaster::pasteAtCursor(QString text)
{
    // A newer paste replaces an earlier one still waiting: a late fetch would get the newer text.
    m_waiting.resolve(PasteOutcome::notTaken);
    switch (m_paster->pasteAtCursor(text)) {
    case WaylandClipboardPaster::Outcome::failed:
        co_return PasteOutcome::noChord;
    case WaylandClipboardPaster::Outcome::copiedOnly:
        co_return PasteOutcome::copiedOnly;
    case WaylandClipboardPaster::Outcome::pasted:
        break;
    }
    // Taken once the target asks for the text; not taken when it is given up, or the restore comes first
    // (someone else's copy). All come from the paster, which tells of the fetch before the restore it may
    // set off.
    const Completion<PasteOutcome> outcome;
    m_waiting = outcome;
    const std::unique_ptr<QObject> listener = std::make_unique<QObject>();
    connect(m_paster.get(), &WaylandClipboardPaster::textTaken, listener.get(),
            [outcome] { outcome.resolve(PasteOutcome::taken); });
    for (const auto notTaken : {&WaylandClipboardPaster::givenUp, &WaylandClipboardPaster::restoreSettled}) {
        connect(m_paster.get(), notTaken, listener.get(),
                [outcome] { outcome.resolve(PasteOutcome::notTaken); });
    }
    co_return co_await outcome.wait();
}
