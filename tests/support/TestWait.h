#pragma once

#include <QByteArray>
#include <QtGlobal>

// How long a test waits for an event it expects: a process start, a bus name, an X event, a reply. A loaded
// machine can slow any of them down many times over, so a wait ends only when the event comes or when the
// test's own declared limit (what CTest and QtTest allow one test function) has passed; a short fixed limit
// would only turn a busy machine into a failed test.
namespace TestWait {

inline int limitMs()
{
    bool ok = false;
    const int declared = qEnvironmentVariableIntValue("QTEST_FUNCTION_TIMEOUT", &ok);
    return ok && declared > 0 ? declared : 300'000;
}

} // namespace TestWait
