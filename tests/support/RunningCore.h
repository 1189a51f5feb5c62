#pragma once

#include "AppCore.h"
#include "TestDesktop.h"

#include <QSignalSpy>

#include <memory>

// Ends a core the way the application does, so that nothing it started outlives it.
struct ShutDownCore {
    void operator()(AppCore* core) const
    {
        core->shutdown();
        delete core;
    }
};
using RunningCore = std::unique_ptr<AppCore, ShutDownCore>;

// A core over the keyring service `credentialService` and a desktop of fakes (`desktop`), its bootstrap
// finished.
inline RunningCore startCore(const QString& credentialService, TestDesktop desktop, int limitMs = 60000)
{
    RunningCore core(new AppCore(desktop.make(), AppCoreOptions{credentialService}));
    QSignalSpy finished(core.get(), &AppCore::bootstrapFinished);
    core->start();
    if (!finished.wait(limitMs)) {
        qFatal("the bootstrap did not finish");
    }
    return core;
}

inline RunningCore startCore(const QString& credentialService, int limitMs = 60000)
{
    return startCore(credentialService, TestDesktop(), limitMs);
}
