#pragma once

#include "SettingsWindow/Sections/SettingsForm.h"

#include "Backends/Zizive/LocalZiziveRuntime.h"

class QLineEdit;
class SymbolLabel;

// Whether the local Zizive engine can run here: its Python runtime and its model, found or not, and where.
// The runtime is installed once from a terminal with the setup script, so the section only detects and
// helps: it looks again each time it is shown and on "Re-check", and copies the setup command. It changes
// no setting.
//
// Widgets: "ziziveRuntimeStatus", "ziziveModelStatus", "ziziveRuntimePath", "ziziveModelPath",
// "ziziveRecheckButton", "ziziveCopySetupButton".
class LocalZiziveSection : public SettingsFormSection {
    Q_OBJECT
public:
    explicit LocalZiziveSection(QWidget* parent = nullptr);

    const LocalZiziveRuntimeStatus& status() const { return m_status; }
    // The command the user runs in a terminal, from the folder that holds the script.
    static QString setupCommand();
    // Where the setup script puts the interpreter, shown while none is found: two folders above the model
    // cache, then "zizive-venv/bin/python".
    static QString expectedPythonPath(const QUrl& hfHome);

    void recheck();

Q_SIGNALS:
    // A detection has run (each show and each "Re-check"); status() holds what it found.
    void rechecked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void copySetupCommand();
    void showStatus();

    LocalZiziveRuntimeStatus m_status;
    SymbolLabel* m_runtime;
    SymbolLabel* m_model;
    QLineEdit* m_runtimePath;
    QLineEdit* m_modelPath;
};
