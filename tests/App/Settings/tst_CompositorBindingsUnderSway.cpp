// lumo-test-resource: wayland
#include "Settings/CompositorBindingLines.h"

#include "TestSway.h"
#include "TestWait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The lines the dictation page shows, given to the test services' sway as they stand, fire when the keys are
// pressed on a keyboard (wtype's virtual keyboard) and run the program they name with the right action. The
// program is a stand-in `lumo` that writes down its arguments: a binding's command runs inside sway's user
// namespace, out of reach of the test's session bus (driving the running instance is tst_CommandLine's).
class CompositorBindingsUnderSwayTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    int m_cases = 0;

    static QStringList callsIn(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // A stand-in `lumo` of its own for each case, in a folder whose name has a space, so that a binding of
    // an earlier case that fires late writes into that case's notes. sway runs its commands as another user
    // of its own namespace: the stand-in and its notes are open to it.
    bool makeStandIn(const QString& name, QString& program, QString& notes)
    {
        const QString folder = m_folder.filePath(name + QStringLiteral("/My Programs"));
        const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                              QFileDevice::ExeOther;
        if (!QDir().mkpath(folder) || !QFile::setPermissions(m_folder.path(), everyone) ||
            !QFile::setPermissions(m_folder.filePath(name), everyone) ||
            !QFile::setPermissions(folder, everyone)) {
            return false;
        }
        notes = m_folder.filePath(name + QStringLiteral("/calls"));
        QFile calls(notes);
        if (!calls.open(QIODevice::WriteOnly)) {
            return false;
        }
        calls.close();
        program = folder + QStringLiteral("/lumo");
        QFile script(program);
        if (!script.open(QIODevice::WriteOnly)) {
            return false;
        }
        script.write(QStringLiteral("#!/bin/sh\necho \"$*\" >>'%1'\n").arg(notes).toUtf8());
        script.close();
        return QFile::setPermissions(notes, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther) &&
               QFile::setPermissions(program, everyone);
    }

    static bool runLines(const QStringList& lines)
    {
        for (const QString& line : lines) {
            if (!TestSway::swaymsg({line})) {
                qWarning() << "sway refused" << line;
                return false;
            }
        }
        return true;
    }

    static QStringList unbound(const QStringList& lines)
    {
        QStringList commands;
        for (const QString& line : lines) {
            commands.append(QStringLiteral("un") + line.section(QStringLiteral(" exec "), 0, 0));
        }
        return commands;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(TestSway::isRunning());
        QVERIFY(m_folder.isValid());
    }

    void keysRunTheActions_data()
    {
        QTest::addColumn<LumoShortcutChoice>("shortcut");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("expected");

        // wtype's keymap gives its keys no modifiers: the modifier a held key sets comes with -M, after the
        // key went down, as a keyboard's own would.
        QTest::newRow("hold and let go")
            << LumoShortcutChoice::rightCommand
            << QStringList{"-P", "Super_R", "-M", "logo", "-s", "300", "-m", "logo", "-p", "Super_R"}
            << QStringList{"--dictation press", "--dictation release"};
        QTest::newRow("Esc while held")
            << LumoShortcutChoice::rightCommand
            << QStringList{"-P", "Super_R", "-M", "logo", "-k", "Escape", "-m", "logo", "-p", "Super_R"}
            << QStringList{"--dictation press", "--dictation cancel"};
        QTest::newRow("a pair held and let go")
            << LumoShortcutChoice::leftCommandRightOption
            << QStringList{"-P",  "Super_L", "-M",  "logo", "-P",    "Alt_R", "-M",   "alt", "-s",
                           "300", "-m",      "alt", "-p",   "Alt_R", "-m",    "logo", "-p",  "Super_L"}
            << QStringList{"--dictation press", "--dictation release"};
    }

    void keysRunTheActions()
    {
        QFETCH(LumoShortcutChoice, shortcut);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, expected);

        QString program;
        QString notes;
        QVERIFY(makeStandIn(QString::number(++m_cases), program, notes));
        const QStringList lines =
            CompositorBindingLines::sway(shortcut, CompositorBindingLines::lumoCommand(false, program));
        QVERIFY(runLines(lines));
        const bool typed = TestSway::run(QStringLiteral("wtype"), keys).has_value();
        const bool arrived = QTest::qWaitFor(
            [&notes, &expected] { return callsIn(notes).size() >= expected.size(); }, TestWait::limitMs());
        QVERIFY(runLines(unbound(lines)));
        QVERIFY(typed);
        QVERIFY2(arrived, qPrintable(callsIn(notes).join(u", ")));
        QCOMPARE(callsIn(notes).mid(0, expected.size()), expected);
    }
};

QTEST_GUILESS_MAIN(CompositorBindingsUnderSwayTest)
#include "tst_CompositorBindingsUnderSway.moc"
