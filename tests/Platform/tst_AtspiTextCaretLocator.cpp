// lumo-test-resource: keyboard
// The caret lookup on the real accessibility bus, from a process whose desktop is scaled by 2, against a text
// in another (unscaled) process whose answers the test controls: how long each takes, and how often its
// character rectangles were asked for.
#include "Platform/AtspiTextCaretLocator.h"
#include "TestWait.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <QVBoxLayout>

#include <unistd.h>

namespace {

// The helper's text: "hello" with the caret at its end and nothing selected. Character k stands 8 pixels
// wide and 16 high at (10 + 8k, 12) in the widget.
const QString probeText = QStringLiteral("hello");
constexpr int characterWidth = 8;
constexpr QPoint firstCharacter(10, 12);

struct ProbeAnswers {
    int delayMs = 0;
    int characterRects = 0;
};
ProbeAnswers probe;

class ProbeTextWidget : public QWidget {
public:
    ProbeTextWidget()
    {
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(200, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).drawText(QPoint(firstCharacter.x(), firstCharacter.y() + 12), probeText);
    }
};

// The text as the application tells the accessibility bus about it. The selection and the caret take the
// set delay to answer; the character rectangles answer at once and are counted.
class ProbeTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ProbeTextAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    void selection(int, int* startOffset, int* endOffset) const override
    {
        QThread::msleep(probe.delayMs);
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override
    {
        QThread::msleep(probe.delayMs);
        return 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override
    {
        QThread::msleep(probe.delayMs);
        return int(probeText.size());
    }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        return probeText.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(probeText.size()); }
    QRect characterRect(int offset) const override
    {
        ++probe.characterRects;
        if (offset < 0 || offset >= probeText.size()) {
            return QRect();
        }
        const QPoint topLeft = widget()->mapToGlobal(firstCharacter + QPoint(characterWidth * offset, 0));
        return QRect(topLeft, QSize(characterWidth, 16));
    }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = int(probeText.size());
        return QString();
    }
};

QAccessibleInterface* probeAccessible(const QString&, QObject* object)
{
    if (auto* text = dynamic_cast<ProbeTextWidget*>(object)) {
        return new ProbeTextAccessible(text);
    }
    return nullptr;
}

// The helper process. It prints where its first character stands on the screen whenever the text gains the
// focus. Commands on its input: "refocus" moves the focus away and back (so a client that connected late sees
// a focus event), "delay MS" sets how long the selection and the caret take (answered "delay MS"), "count"
// answers and resets how often character rectangles were asked for; anything else ends it.
int runProbeText()
{
    QAccessible::installFactory(probeAccessible);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Lumo test probe text"));
    window.setGeometry(300, 400, 240, 100);
    auto* layout = new QVBoxLayout(&window);
    auto* text = new ProbeTextWidget;
    auto* other = new QPushButton(QStringLiteral("Other"));
    layout->addWidget(text);
    layout->addWidget(other);
    QTextStream out(stdout);
    QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
        if (now == text) {
            const QPoint origin = text->mapToGlobal(firstCharacter);
            out << "origin " << origin.x() << ' ' << origin.y() << Qt::endl;
        }
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QFile in;
    in.open(STDIN_FILENO, QIODevice::ReadOnly);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        const QList<QByteArray> words = in.readLine().trimmed().split(' ');
        if (words.constFirst() == "refocus") {
            other->setFocus();
            text->setFocus();
        } else if (words.constFirst() == "delay" && words.size() == 2) {
            probe.delayMs = words.at(1).toInt();
            out << "delay " << probe.delayMs << Qt::endl;
        } else if (words.constFirst() == "count") {
            out << "count " << probe.characterRects << Qt::endl;
            probe.characterRects = 0;
        } else {
            QApplication::quit();
        }
    });
    window.show();
    window.activateWindow();
    text->setFocus();
    return QApplication::exec();
}

} // namespace

class AtspiTextCaretLocatorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
        // Nothing is asked of the bus until the locator is started.
        QVERIFY(!m_locator.isConnected());
        m_locator.start();
        m_keyDownLocator.start();
        QVERIFY2(m_locator.isConnected(), "no accessibility bus");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
        m_helper.setProcessEnvironment(environment);
        m_helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_helper.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe-text")});
        QVERIFY(m_helper.waitForStarted(TestWait::limitMs()));
        QTRY_VERIFY_WITH_TIMEOUT(m_helper.canReadLine(), TestWait::limitMs());
        const QList<QByteArray> words = m_helper.readLine().trimmed().split(' ');
        QCOMPARE(words.size(), 3);
        QCOMPARE(words.at(0), QByteArray("origin"));
        m_firstCharacter = QPoint(words.at(1).toInt(), words.at(2).toInt());
        // The text may have taken the focus before its accessibility bridge was up: move the focus until the
        // focus event reaches the locator.
        const auto bothKnowTheFocus = [this] {
            return m_locator.hasFocusedObject() && m_keyDownLocator.hasFocusedObject();
        };
        for (int attempt = 0; attempt < 40 && !bothKnowTheFocus(); ++attempt) {
            m_helper.write("refocus\n");
            QTest::qWait(250);
        }
        QVERIFY(bothKnowTheFocus());
    }

    void cleanupTestCase()
    {
        m_helper.write("quit\n");
        if (!m_helper.waitForFinished(TestWait::limitMs())) {
            m_helper.kill();
            m_helper.waitForFinished(TestWait::limitMs());
        }
    }

    // The bus reports device pixels; on a desktop scaled by 2 the caret is half as far from the screen's
    // corner in Qt's pixels, and as high as the 18 points a caret bar has at least.
    void caretIsInQtPixelsOnAScaledDesktop()
    {
        QCOMPARE(command("delay 0"), QByteArray("delay 0"));
        const std::optional<QRectF> caret = m_locator.caretRect();
        QVERIFY(caret);
        // Only the character before the caret has a rectangle: the bar stands at its right edge.
        const QPointF barInDevicePixels(m_firstCharacter.x() + 5 * characterWidth, m_firstCharacter.y());
        QCOMPARE(*caret, QRectF(barInDevicePixels / 2, QSizeF(2, 18)));
    }

    // The selection and the caret take 100 ms each: every call alone would stay within 150 ms, but the
    // lookup as a whole does not, so it ends before it asks for any character's rectangle.
    void theWholeLookupSharesOneDeadline()
    {
        QCOMPARE(command("delay 100"), QByteArray("delay 100"));
        command("count");
        QVERIFY(!m_keyDownLocator.caretRect());
        QCOMPARE(command("count"), QByteArray("count 0"));
    }

private:
    // Sends a command to the helper and returns its answer, passing over the focus reports before it.
    QByteArray command(const QByteArray& line)
    {
        m_helper.write(line + '\n');
        const QByteArray word = line.split(' ').constFirst();
        for (;;) {
            if (!m_helper.canReadLine() && !m_helper.waitForReadyRead(TestWait::limitMs())) {
                return QByteArray();
            }
            const QByteArray answer = m_helper.readLine().trimmed();
            if (answer.startsWith(word)) {
                return answer;
            }
        }
    }

    // Waits for the helper as long as the test may take, so a busy machine fails no lookup; the key-down
    // path's own limit is what the deadline's test uses.
    AtspiTextCaretLocator m_locator{TestWait::limitMs()};
    AtspiTextCaretLocator m_keyDownLocator;
    QProcess m_helper;
    QPoint m_firstCharacter;
};

int main(int argc, char** argv)
{
    // The X server of the test run, never the offscreen platform; the test itself on a desktop scaled by 2.
    qputenv("QT_QPA_PLATFORM", "xcb");
    const bool helper = argc == 2 && qstrcmp(argv[1], "--probe-text") == 0;
    if (!helper) {
        qputenv("QT_SCALE_FACTOR", "2");
    }
    QApplication app(argc, argv);
    if (helper) {
        return runProbeText();
    }
    AtspiTextCaretLocatorTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_AtspiTextCaretLocator.moc"
