// The image document at the limits of the machine: memory that runs out in
// the middle of a hide, an unlock or the reading of a retrieved text (string
// 130 with the exclamation icon, nothing changed), and an image another
// program keeps locked (the framework's locking-violation file error).
// Memory is made to run out for real: the command runs in a forked child
// whose address space is capped just above what it already uses.

#include "core/carrier.h"
#include "document/core_messages.h"
#include "document/tavrisk_doc.h"
#include "document/testing/scripted_document_user_interface.h"

#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

namespace core = tavrisk::core;

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string Native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Bytes of address space this process has mapped now.
rlim_t MappedNow()
{
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

// What a command showed, as the user saw it.
struct Shown {
    int kind = -1;
    QString text;
    unsigned icon = 0;
    unsigned buttons = 0;
};

// Runs command in a forked child allowed headroom bytes of address space more
// than it has, and returns the boxes and reports it showed (empty when the
// child did not finish).
QList<Shown> RunWithLittleMemory(rlim_t headroom, const std::function<void(ScriptedDocumentUserInterface&)>& command)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = MappedNow() + headroom;
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(2);
        ScriptedDocumentUserInterface ui;
        command(ui);
        QByteArray report;
        QDataStream out(&report, QIODevice::WriteOnly);
        for (const UiCall& call : ui.calls()) {
            if (call.kind == UiCallKind::MessageBox || call.kind == UiCallKind::FileError)
                out << static_cast<int>(call.kind) << call.text << call.icon << call.buttons;
        }
        const bool sent = ::write(channel[1], report.constData(), static_cast<std::size_t>(report.size()))
                          == report.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray report;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, got);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    QList<Shown> shown;
    QDataStream in(report);
    while (!in.atEnd()) {
        Shown one;
        in >> one.kind >> one.text >> one.icon >> one.buttons;
        shown.append(one);
    }
    return shown;
}

} // namespace

class TestDocLimits : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_carrier;
    QByteArray m_image;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    void expectLowMemoryShown(const QList<Shown>& shown)
    {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, static_cast<int>(UiCallKind::MessageBox));
        QCOMPARE(shown.first().text,
                 QStringLiteral("You are running low on memory! Please close some applications and try again."));
        QCOMPARE(shown.first().icon, MB_ICONEXCLAMATION);
        QCOMPARE(shown.first().buttons, MB_OK);
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_carrier = path(QStringLiteral("picture.bmp"));
        QFile::remove(m_carrier);
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(m_carrier, "BMP"));
        m_image = ReadFile(m_carrier);
    }

    // A strong block's key takes 64 MiB to derive; with 24 MiB to spare the
    // hide cannot have it.
    void hideRunsOutOfMemory()
    {
        const auto shown = RunWithLittleMemory(24u << 20, [&](ScriptedDocumentUserInterface& ui) {
            CTavriskDoc doc(ui);
            doc.OnOpenDocument(m_carrier);
            ui.answerHideData(HideDataAnswer{IDOK, QStringLiteral("a secret"), QString(),
                                             QStringLiteral("strongpw1"), false, tavrisk::core::BlockCipher::Strong});
            doc.OnHideData();
        });
        expectLowMemoryShown(shown);
        QCOMPARE(ReadFile(m_carrier), m_image);
    }

    // Retrieve and remove both unlock first: the strong key cannot be derived.
    void unlockRunsOutOfMemory_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("retrieve") << false;
        QTest::newRow("remove") << true;
    }
    void unlockRunsOutOfMemory()
    {
        QFETCH(bool, remove);
        QVERIFY(core::HideText(Native(m_carrier), "strongpw1", "kept", core::BlockCipher::Strong).ok());
        const QByteArray before = ReadFile(m_carrier);
        const auto shown = RunWithLittleMemory(24u << 20, [&](ScriptedDocumentUserInterface& ui) {
            CTavriskDoc doc(ui);
            doc.OnOpenDocument(m_carrier);
            ui.answerPassword(QStringLiteral("strongpw1"));
            remove ? doc.OnRemoveData() : doc.OnRetrieveData();
        });
        expectLowMemoryShown(shown);
        QCOMPARE(ReadFile(m_carrier), before);
    }

    // The password opens the block, but a 64 MiB text does not fit in 16 MiB.
    void retrievedTextRunsOutOfMemory()
    {
        QVERIFY(core::HideText(Native(m_carrier), "textpw", std::string(64u << 20, 't')).ok());
        const QByteArray before = ReadFile(m_carrier);
        const auto shown = RunWithLittleMemory(16u << 20, [&](ScriptedDocumentUserInterface& ui) {
            CTavriskDoc doc(ui);
            doc.OnOpenDocument(m_carrier);
            ui.answerPassword(QStringLiteral("textpw"));
            doc.OnRetrieveData();
        });
        expectLowMemoryShown(shown);
        QCOMPARE(ReadFile(m_carrier), before);
    }

    // Another program holds the image locked past the wait: each command ends
    // with the framework's file error, and the image is as it was.
    void lockedImageIsALockingViolation()
    {
        QVERIFY(core::HideText(Native(m_carrier), "textpw", "kept").ok());
        const QByteArray before = ReadFile(m_carrier);
        const int holder = ::open(Native(m_carrier).c_str(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX), 0);
        const std::function<void(CTavriskDoc&, ScriptedDocumentUserInterface&)> commands[] = {
            [](CTavriskDoc& doc, ScriptedDocumentUserInterface& ui) {
                ui.answerHideDataText(QStringLiteral("more"), QStringLiteral("morepw"));
                doc.OnHideData();
            },
            [](CTavriskDoc& doc, ScriptedDocumentUserInterface&) { doc.OnRetrieveData(); },
            [](CTavriskDoc& doc, ScriptedDocumentUserInterface&) { doc.OnRemoveData(); },
        };
        for (const auto& command : commands) {
            ScriptedDocumentUserInterface ui;
            CTavriskDoc doc(ui);
            doc.OnOpenDocument(m_carrier);
            doc.m_lockWaitLimit = std::chrono::milliseconds(50);
            command(doc, ui);
            TK_VERIFY_SCRIPT_DONE(ui);
            QVERIFY(!QGuiApplication::overrideCursor());
            QCOMPARE(ui.calls().last().kind, UiCallKind::FileError);
            QCOMPARE(ui.calls().last().text,
                     QStringLiteral("A locking violation occurred while accessing %1.").arg(m_carrier));
            QCOMPARE(ui.calls().last().icon, MB_ICONSTOP);
        }
        ::close(holder);
        QCOMPARE(ReadFile(m_carrier), before);
    }
};

QTEST_MAIN(TestDocLimits)
#include "test_doc_limits.moc"
