#pragma once

#include <QString>

#include <functional>
#include <type_traits>
#include <utility>

class DiagnosticSink;

// Anything that takes one diagnostic line.
template <typename F>
concept DiagnosticLineWriter =
    std::is_invocable_v<F&, const QString&> && !std::is_same_v<std::decay_t<F>, DiagnosticSink>;

// Where a component writes its diagnostic lines: one call per line, in the order they happen. Components
// never log by themselves; a default-constructed sink drops every line, so they write without checking.
// Copies call the same function. A component says on which thread it writes (the microphone recorder writes
// from the sound server's thread); the function must be safe to call there.
class DiagnosticSink {
public:
    DiagnosticSink() = default;

    template <DiagnosticLineWriter F>
    DiagnosticSink(F write)
        : m_write(std::move(write))
    {
    }

    void operator()(const QString& line) const
    {
        if (m_write) {
            m_write(line);
        }
    }

    // Whether anyone reads the lines, so that a component can skip composing a line nobody sees.
    explicit operator bool() const { return static_cast<bool>(m_write); }

private:
    std::function<void(const QString&)> m_write;
};
