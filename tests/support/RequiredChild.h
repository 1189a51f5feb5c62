#pragma once

#include <QObject>
#include <QString>

// The child of `parent` named `name`. A test that cannot find the widget it means to drive has nothing left
// to check, so a missing one ends the test program, saying what it looked for.
template <typename T> T* child(const QObject& parent, const QString& name)
{
    T* found = parent.findChild<T*>(name);
    if (!found) {
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    }
    return found;
}
