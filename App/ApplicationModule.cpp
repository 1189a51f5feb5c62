#include "ApplicationModule.h"

#include "ApplicationMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <dlfcn.h>

QString ApplicationModule::path(const QString& programFolder)
{
    return QDir::cleanPath(programFolder + QLatin1Char('/') +
                           QStringLiteral(LUMO_APPLICATION_MODULE_FROM_PROGRAM));
}

int ApplicationModule::run(int argc, char** argv)
{
    // The program's real folder, also when it is started through a link to it.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QByteArray module = QFile::encodeName(path(QFileInfo(program).path()));
    // Loaded as the program's own libraries are: symbols bound when first called, and visible to the
    // libraries that look their neighbours up by name (the GL loaders of Qt's platform plugins do).
    void* handle = dlopen(module.constData(), RTLD_LAZY | RTLD_GLOBAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "lumo: cannot load the application: %s\n", dlerror());
        return 1;
    }
    const auto start = reinterpret_cast<decltype(&lumoApplicationMain)>(dlsym(handle, "lumoApplicationMain"));
    if (start == nullptr) {
        std::fprintf(stderr, "lumo: cannot start the application: %s\n", dlerror());
        return 1;
    }
    return start(argc, argv);
}
