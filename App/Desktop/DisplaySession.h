#pragma once

#include <QString>

#include <optional>

// Lumo lives in a desktop session: an X display it can reach, or a Wayland compositor. Without either, Qt
// would end the process with an abort and advice to reinstall; main() says what is missing instead and exits.
namespace DisplaySession {
// None when there is a display to run on, or when Qt was asked for a platform of another kind (offscreen, for
// tests and screenshots). Otherwise the text that says what is missing.
std::optional<QString> missing();
} // namespace DisplaySession
