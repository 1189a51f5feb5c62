#pragma once

#include <QByteArray>

// A C library opened when a feature first needs it instead of linked into the program. A linked library is
// mapped and relocated, with everything it pulls in, before main() on every start; the event sounds, the
// keyring and the caret are only needed once the tray icon is up. The library is opened by its versioned
// soname (the one a link would record), once, and stays loaded for the life of the process: its threads and
// callbacks may outlive any object of ours. A library that cannot be opened, or lacks a function, is logged
// once; the feature then takes its usual failure path.
class SharedLibrary {
public:
    SharedLibrary(const char* soname, const char* feature);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool isLoaded() const { return m_handle != nullptr; }

    // Points `function` at the library's function `name` (searched in the library and what it pulls in);
    // false, logged, when the library is not loaded or has no such function.
    template <typename Function> bool resolve(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(symbol(name));
        return function != nullptr;
    }

private:
    void* symbol(const char* name);

    QByteArray m_soname;
    QByteArray m_feature;
    void* m_handle = nullptr;
};
