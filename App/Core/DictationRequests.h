#pragma once

#include <QObject>

#include <functional>
#include <optional>

class DiagnosticsLog;
class DictationControls;

// Hands the dictation key's, the HUD's and the menus' requests to the dictation flow, each from a fresh turn
// of the main event loop so that no key callback ever waits on dictation work. Without a connected flow a
// request is logged as unhandled and nothing else happens.
class DictationRequests : public QObject {
    Q_OBJECT
public:
    explicit DictationRequests(DiagnosticsLog& log, QObject* parent = nullptr);

    void connectControls(DictationControls* controls);

    void begin();
    void end();
    void cancel();
    void toggleFromMenu();
    void keyWhileDictating(quint16 keyCode);
    void tapBlocked(std::optional<qint32> holderPID);

private:
    void post(const QString& what, std::function<void(DictationControls&)> call);

    DiagnosticsLog& m_log;
    DictationControls* m_controls = nullptr;
};
