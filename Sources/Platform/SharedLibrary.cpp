#include "Platform/SharedLibrary.h"

#include <QLoggingCategory>
#include <QString>

#include <dlfcn.h>

namespace {
Q_LOGGING_CATEGORY(sharedLibraryLog, "dk.tesk.lumo.libraries")
}

SharedLibrary::SharedLibrary(const char* soname, const char* feature)
    : m_soname(soname)
    , m_feature(feature)
    // RTLD_LOCAL: the library's names stay out of the global scope, where they could bind the symbols of a
    // library opened later.
    , m_handle(dlopen(soname, RTLD_NOW | RTLD_LOCAL))
{
    if (!m_handle) {
        qCWarning(sharedLibraryLog).noquote()
            << QStringLiteral("Cannot load %1 (%2): %3 unavailable")
                   .arg(QString::fromUtf8(m_soname), QString::fromUtf8(dlerror()),
                        QString::fromUtf8(m_feature));
    }
}

void* SharedLibrary::symbol(const char* name)
{
    if (!m_handle) {
        return nullptr;
    }
    dlerror();
    void* address = dlsym(m_handle, name);
    if (!address) {
        qCWarning(sharedLibraryLog).noquote()
            << QStringLiteral("%1 has no function %2 (%3): %4 unavailable")
                   .arg(QString::fromUtf8(m_soname), QString::fromUtf8(name), QString::fromUtf8(dlerror()),
                        QString::fromUtf8(m_feature));
    }
    return address;
}
