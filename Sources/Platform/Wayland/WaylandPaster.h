#pragma once

#include "Foundation/Completion.h"
#include "Platform/TextPaster.h"

#include <QString>

#include <memory>

class DesktopApplications;
class PortalRemoteDesktopKeyboard;
class WaylandClipboardPaster;
class WaylandConnection;
class WaylandDataControl;
class WaylandSyntheticPaste;
class WaylandVirtualKeyboard;

// The paste of a Wayland desktop, whole: the clipboard (and for the classic X terminals the primary
// selection) through data control, the chord through the
// compositor's virtual keyboard or else the remote-desktop portal's keyboard, the restore by the X11 rules
// (WaylandClipboardPaster). Where neither keyboard is there the text stays on the clipboard and the answer
// is copiedOnly. The remote-desktop session is asked for at construction, only when the compositor has no
// virtual keyboard for us: the desktop may ask the user once.
class WaylandPaster final : public TextPaster {
    Q_OBJECT
public:
    // `display` as for WaylandConnection: empty for the session's compositor.
    explicit WaylandPaster(std::shared_ptr<DesktopApplications> applications, const QString& display = {},
                           QObject* parent = nullptr);
    ~WaylandPaster() override;

    // Read from the clipboard's owner while the user speaks, as on X11: the copy the user had when the
    // recording started is what comes back, even from an owner that stops answering later.
    void saveClipboard() override;
    [[nodiscard]] QCoro::Task<PasteOutcome> pasteAtCursor(QString text) override;
    bool awaitsTarget() const override;

private:
    std::shared_ptr<DesktopApplications> m_applications;
    std::unique_ptr<WaylandConnection> m_connection;
    std::unique_ptr<WaylandDataControl> m_clipboard;
    std::unique_ptr<WaylandDataControl> m_primary;
    std::unique_ptr<WaylandVirtualKeyboard> m_virtualKeyboard;
    std::unique_ptr<PortalRemoteDesktopKeyboard> m_remoteKeyboard;
    std::unique_ptr<WaylandSyntheticPaste> m_keys;
    std::unique_ptr<WaylandClipboardPaster> m_paster;
    // The outcome the latest paste awaits.
    Completion<PasteOutcome> m_waiting;
};
