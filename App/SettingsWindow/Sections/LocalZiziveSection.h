#pragma once

#include "SettingsWindow/Sections/SettingsForm.h"

#include "Backends/Zizive/LocalZiziveRuntime.h"

class QLineEdit;
class SymbolLabel;

// Whether the local Zizive engine can run here: its Python runtime and its model, found or not, and where.
// The runtime is installed once from a terminal with the setup script, so the section only detects and
// helps: it looks again each time it is shown and on "Re-check", copies the setup command, and opens the
// set-up guide that ships in the package's documentation. It changes no setting.
//
// Widgets: "ziziveRuntimeStatus", "ziziveModelStatus", "ziziveRuntimePath", "ziziveModelPath",
// "ziziveRecheckButton", "ziziveCopySetupButton", "ziziveSetupGuideLink".
class LocalZiziveSection : public SettingsFormSection {
    Q_OBJECT
public:
    explicit LocalZiziveSection(QWidget* parent = nullptr);

    const LocalZiziveRuntimeStatus& status() const { return m_status; }
    // The set-up script that ships with the application, found from the folder of the running program (the
    // installed layout, relocatable with its prefix).
    static QString setupScriptPath(const QString& programFolder);
    // The command the user runs in a terminal, from any folder: bash and the script's full path.
    static QString setupCommand();
    // The set-up guide, a page of the package's documentation, found from the program's folder like the
    // script.
    static QString setupGuidePath(const QString& programFolder);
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
