#pragma once

#include <QList>
#include <QString>

// One notice: who holds the copyright of a part of the program and under which licence it is given.
struct LicenceNotice {
    // "Lumo" for the program's own files, else the part built into it ("whisper.cpp").
    QString name;
    QString copyright;
    // The licence's short name ("MIT").
    QString licence;
    // The licence's full text, one line per paragraph with a blank line between paragraphs; empty when the
    // file has none.
    QString licenceText;
};

// The licence notices Lumo ships: the package's copyright file (a machine-readable Debian one) is also built
// into the program, so the About page and the package tell the same.
class LicenceNotices {
public:
    // The notices built into the program.
    static LicenceNotices builtIn();
    // Reads a copyright file; paragraphs it does not understand are left out.
    static LicenceNotices parse(const QString& copyrightFile);

    // Lumo's own notice; empty when the file has none.
    const LicenceNotice& program() const { return m_program; }
    // The notices of the parts built into Lumo, in the file's order.
    const QList<LicenceNotice>& parts() const { return m_parts; }

private:
    LicenceNotice m_program;
    QList<LicenceNotice> m_parts;
};
