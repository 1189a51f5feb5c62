#include "Platform/Wayland/WaylandSyntheticPaste.h"

#include "Platform/DesktopApplications.h"
#include "Platform/PasteChord.h"
#include "Platform/Wayland/ChordKeyboard.h"
#include "Platform/Wayland/WaylandDataControl.h"

#include <QMetaObject>

WaylandSyntheticPaste::WaylandSyntheticPaste(QList<ChordKeyboard*> keyboards,
                                             DesktopApplications& applications, WaylandDataControl& clipboard,
                                             WaylandDataControl* primary, QObject* parent)
    : SyntheticPaste(parent)
    , m_keyboards(std::move(keyboards))
    , m_applications(applications)
{
    connect(&clipboard, &WaylandDataControl::dataDelivered, this,
            &WaylandSyntheticPaste::handleDataDelivered);
    if (primary) {
        connect(primary, &WaylandDataControl::dataDelivered, this,
                &WaylandSyntheticPaste::handleDataDelivered);
    }
}

void WaylandSyntheticPaste::handleDataDelivered()
{
    if (m_awaiting) {
        m_awaiting = false;
        // From a fresh turn of the event loop, as the contract says.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT targetTookClipboard(); }, Qt::QueuedConnection);
    }
}

bool WaylandSyntheticPaste::canPaste()
{
    return std::any_of(m_keyboards.begin(), m_keyboards.end(),
                       [](ChordKeyboard* keyboard) { return keyboard->isAvailable(); });
}

QCoro::Task<void> WaylandSyntheticPaste::catchUp()
{
    co_return;
}

PasteTarget WaylandSyntheticPaste::focusedTarget()
{
    const std::optional<DesktopApplication> target = m_applications.frontmost();
    return PasteTarget{0, 0, pasteChordForWindowClass(target ? target->bundleID : QString())};
}

bool WaylandSyntheticPaste::postPasteChord(const PasteTarget& target)
{
    m_awaiting = false;
    for (ChordKeyboard* keyboard : std::as_const(m_keyboards)) {
        if (!keyboard->isAvailable()) {
            continue;
        }
        m_awaiting = true;
        if (keyboard->type(target.chord)) {
            return true;
        }
        m_awaiting = false;
    }
    return false;
}
