#include "Core/DictationRequests.h"

#include "Core/DiagnosticsLog.h"
#include "Core/DictationControls.h"

DictationRequests::DictationRequests(DiagnosticsLog& log, QObject* parent)
    : QObject(parent)
    , m_log(log)
{
}

void DictationRequests::connectControls(DictationControls* controls)
{
    m_controls = controls;
}

void DictationRequests::begin()
{
    post(QStringLiteral("Dictation key down"), [](DictationControls& c) { c.beginDictationInteraction(); });
}

void DictationRequests::end()
{
    post(QStringLiteral("Dictation key up"), [](DictationControls& c) { c.endDictationInteraction(); });
}

void DictationRequests::cancel()
{
    post(QStringLiteral("Cancel dictation"), [](DictationControls& c) { c.cancelDictation(); });
}

void DictationRequests::toggleFromMenu()
{
    post(QStringLiteral("Start/stop dictation from the menu"),
         [](DictationControls& c) { c.toggleDictationFromMenu(); });
}

void DictationRequests::keyWhileDictating(quint16 keyCode)
{
    post(QStringLiteral("Key while dictating"),
         [keyCode](DictationControls& c) { c.handleKeyWhileDictating(keyCode); });
}

void DictationRequests::tapBlocked(std::optional<qint32> holderPID)
{
    post(QStringLiteral("Keyboard listener blocked"),
         [holderPID](DictationControls& c) { c.reportTapBlocked(holderPID); });
}

void DictationRequests::post(const QString& what, std::function<void(DictationControls&)> call)
{
    QMetaObject::invokeMethod(
        this,
        [this, what, call = std::move(call)] {
            if (!m_controls) {
                m_log.log(what + QStringLiteral(" not handled: dictation is not connected in this build"));
                return;
            }
            call(*m_controls);
        },
        Qt::QueuedConnection);
}
