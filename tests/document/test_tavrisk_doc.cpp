// The image document's commands run end to end: scripted answers stand in for
// the user, real carrier files in a temporary folder for the disk.

#include "core/carrier.h"
#include "document/core_messages.h"
#include "document/tavrisk_doc.h"
#include "document/testing/scripted_document_user_interface.h"
#include "framework/command_ids.h"
#include "framework/command_router.h"
#include "framework/file_error.h"
#include "image/dib_image.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

// Registering HideDataAnswer and ProcessOutcome as metatypes lets the rows of hideNothing and
// sendImage carry them as QTest data.
Q_DECLARE_METATYPE(HideDataAnswer)
Q_DECLARE_METATYPE(ProcessOutcome)

namespace core = tavrisk::core;

namespace {

// Returns empty bytes when the file cannot be opened, so comparing a missing file against expected
// content fails instead of aborting.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The QVERIFY and QCOMPARE here fail the test but only return from this helper, so the caller
// keeps running.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Turns the path into the local file-name bytes that the core's std::string interface expects.
std::string Native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The last block of a carrier, opened with password; the test fails without one.
core::UnlockedBlock Unlock(const QString& carrier, const QByteArray& password)
{
    // Tries the password on the carrier's last block only. An older block's password does not open
    // it.
    auto block = core::UnlockLastBlock(Native(carrier), password.toStdString());
    if (!block) {
        // qFail records the failure. The default block returned keeps callers from dereferencing
        // an empty result.
        QTest::qFail("no block opens with that password", __FILE__, __LINE__);
        return {};
    }
    return *block;
}

std::string HiddenText(const QString& carrier, const QByteArray& password)
{
    // The "<unreadable>" marker makes a failed read show up in the comparison output instead of
    // matching any real text.
    const auto text = core::ReadHiddenText(Native(carrier), Unlock(carrier, password));
    return text ? *text : std::string("<unreadable>");
}

qsizetype BlockCount(const QString& carrier)
{
    // Returns -1 when listing fails, so a broken carrier is not mistaken for one with zero blocks.
    const auto blocks = core::ListBlocks(Native(carrier));
    return blocks ? static_cast<qsizetype>(blocks->size()) : -1;
}

// While it lives, the process may not grow a file past limit bytes: writes
// beyond it fail with EFBIG instead of killing the process.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit drops. Otherwise the first write past the limit would
    // kill the test process instead of failing with EFBIG.
    explicit FileSizeLimit(rlim_t limit)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = limit;
        // Only the soft limit is lowered. ok() reports whether the system accepted it, so the test
        // can stop early instead of passing without any limit in force.
        m_ok = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // Restores the saved limit first and then the old handler, so the process never runs with
    // SIGXFSZ handled by default under the lowered limit.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // Copies are forbidden: each copy would restore the limit and the handler again when
    // destroyed.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_ok = false;
};

} // namespace

// Every command ends with its script used up and the arrow cursor, and no
// dialog or message ever came while the wait cursor was up.
#define FINISH_COMMAND(ui)                                                                          \
    do {                                                                                            \
        TK_VERIFY_SCRIPT_DONE(ui);                                                                  \
        QVERIFY2(!QGuiApplication::overrideCursor(), "wait cursor left on");                        \
        for (const UiCall& call : (ui).calls())                                                     \
            QVERIFY2(call.overrideCursorDepth == 0, UiCallKindName(call.kind));                     \
    } while (0)

class TestTavriskDoc : public QObject {
    Q_OBJECT

private:
    // The row counter numbers each row's subfolder, so files left by one row never reach the next.
    QTemporaryDir m_dir;      // for the whole run; each row works in a fresh subfolder
    QString m_work;
    // Incremented in init and used as the subfolder name, starting at 1.
    int m_rows = 0;
    // Remade in init for every row: a 3×2 BMP with no hidden block.
    QString m_carrier;        // a BMP picture, no block yet
    QByteArray m_image;       // its bytes
    QString m_payload;        // a file to hide
    QByteArray m_payloadBytes;
    // The current folder when the row began. Successful extraction changes the current folder, and
    // cleanup puts it back.
    QString m_startFolder;

    QString path(const QString& name) const { return m_work + QLatin1Char('/') + name; }

    // The carrier with a text block (older, password "older1") and then a
    // second block (newer, password "newer1") of the given kind.
    void stackTwoBlocks(core::BlockKind newerKind)
    {
        QVERIFY(core::HideText(Native(m_carrier), "older1", "the older text").ok());
        if (newerKind == core::BlockKind::Text)
            QVERIFY(core::HideText(Native(m_carrier), "newer1", "the newer text").ok());
        else
            QVERIFY(core::HideFile(Native(m_carrier), "newer1", Native(m_payload)).ok());
    }

private slots:
    // Runs before each row. It builds a fresh subfolder, a fresh carrier and a fresh payload, so
    // rows never share state through the disk.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_startFolder = QDir::currentPath();
        m_work = m_dir.filePath(QString::number(++m_rows));
        QVERIFY(QDir().mkpath(m_work));
        m_carrier = path(QStringLiteral("picture.bmp"));
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(m_carrier, "BMP"));
        m_image = ReadFile(m_carrier);
        m_payload = path(QStringLiteral("payload.bin"));
        // The length is given because the literal holds a zero byte, which would otherwise cut the
        // string short. The payload checks that binary content survives hiding and extraction.
        m_payloadBytes = QByteArray("payload\0with a zero byte\n", 25);
        WriteFile(m_payload, m_payloadBytes);
    }

    void cleanup()
    {
        // Restores the folder that extraction may have changed. Later rows and QTemporaryDir
        // cleanup rely on it.
        QDir::setCurrent(m_startFolder);
    }

    // Opening a file that does not exist still succeeds. It only records the path, leaves the
    // document unmodified and shows nothing to the user.
    void openingRecordsPathOnly()
    {
        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        const QString missing = path(QStringLiteral("missing.jpg"));
        QVERIFY(doc.OnOpenDocument(missing));
        QCOMPARE(doc.m_strImagePath, missing);
        QVERIFY(!QFile::exists(missing));
        QVERIFY(!doc.IsModified());
        QVERIFY(doc.OnNewDocument());

        // SetTitle emits titleChanged once. SetPathName afterwards neither emits it again nor
        // replaces the title.
        QSignalSpy titleChanged(&doc, &CTavriskDoc::titleChanged);
        doc.SetTitle(QStringLiteral("Tavrisk1"));
        doc.SetPathName(missing);
        QCOMPARE(doc.GetTitle(), QStringLiteral("Tavrisk1"));
        QCOMPARE(doc.GetPathName(), missing);
        QCOMPARE(titleChanged.count(), 1);
        QVERIFY(ui.calls().isEmpty());
    }

    void commandMapRoutesTheDocumentsCommands()
    {
        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        const CommandRouter::Chain chain{&doc};
        // The document handles its four commands but not Save. value_or(true) makes a state left
        // unset fail the disabled check.
        for (const int id : {ID_HIDE_DATA, ID_RETRIEVE_DATA, ID_REMOVE_DATA, ID_FILE_SEND_MAIL})
            QVERIFY2(doc.HandlesCommand(id), qPrintable(QString::number(id)));
        QVERIFY(!doc.HandlesCommand(ID_FILE_SAVE));
        QVERIFY(!CommandRouter::QueryState(chain, ID_FILE_SAVE).enabled().value_or(true));
        // The scripted cancel lets the routed command open its dialog and return without touching
        // the carrier.
        ui.cancelHideData();
        QVERIFY(CommandRouter::Route(chain, ID_HIDE_DATA));
        QCOMPARE(ui.hideDataRequests().size(), 1);
        FINISH_COMMAND(ui);
    }

    void hideText()
    {
        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        ui.answerHideDataText(QStringLiteral("0123456789"), QStringLiteral("sixsix"));
        doc.OnHideData();
        FINISH_COMMAND(ui);

        // value(0) yields a default request if no dialog was recorded, so the checks fail cleanly
        // instead of crashing.
        const HideDataRequest dialog = ui.hideDataRequests().value(0);
        QCOMPARE(dialog.imagePath, m_carrier);
        // A carrier with no block opens the dialog with a prompt rather than retrieved text.
        QCOMPARE(dialog.text, QStringLiteral("Enter text to hide."));
        QVERIFY(!dialog.hasHiddenData);
        const UiCall done = ui.calls(UiCallKind::MessageBox).value(0);
        QCOMPARE(done.text, QStringLiteral("Data has been successfully encrypted and hidden inside the image."));
        QCOMPARE(done.icon, MB_ICONINFORMATION);
        QCOMPARE(done.caption, QStringLiteral("Tavrisk"));

        // A 10-byte text under a 6-byte password adds exactly 30 bytes.
        const QByteArray after = ReadFile(m_carrier);
        QCOMPARE(after.size(), m_image.size() + 30);
        // The block is appended: the original image bytes stay as the file's prefix.
        QVERIFY(after.startsWith(m_image));
        QCOMPARE(HiddenText(m_carrier, "sixsix"), std::string("0123456789"));
        // After the hide, the document keeps the password and the text-or-file choice it used.
        QCOMPARE(doc.m_strPassword, QStringLiteral("sixsix"));
        QVERIFY(!doc.m_bHideFile);
    }

    void hideFile()
    {
        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        ui.answerHideDataFile(m_payload, QStringLiteral("filepass"));
        doc.OnHideData();
        FINISH_COMMAND(ui);
        QCOMPARE(ui.messages(), QStringList{HideSuccessText()});

        const core::UnlockedBlock block = Unlock(m_carrier, "filepass");
        QCOMPARE(block.kind, core::BlockKind::File);
        // Only the payload's base name is stored, not the folder it came from.
        QCOMPARE(block.fileName, std::string("payload.bin"));
        const QString out = path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        QVERIFY(core::ExtractHiddenFile(Native(m_carrier), block, Native(out), false).ok());
        QCOMPARE(ReadFile(out + QStringLiteral("/payload.bin")), m_payloadBytes);
        QVERIFY(ReadFile(m_carrier).startsWith(m_image));
    }

    // The data-entry dialog previews the picture the view shows: the
    // document's one decoded picture, handed over, never decoded again. The
    // picture is decoded off the UI thread; a dialog that comes while it is
    // under way gets the cache it will come from.
    void dialogsShareTheDocumentsPicture()
    {
        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        QSignalSpy decoded(&doc, &CTavriskDoc::pictureDecoded);
        // The first GetPicture returns null and starts decoding off the UI thread. The spy then
        // waits for pictureDecoded.
        QVERIFY(!doc.GetPicture());  // as the view's first paint asks: under way
        QVERIFY(doc.IsPictureDecoding());
        QVERIFY(decoded.wait());
        const std::shared_ptr<const CDibImage> shown = doc.GetPicture();
        QVERIFY(shown);
        QCOMPARE(shown->GetWidth(), 3);

        ui.answerHideDataText(QStringLiteral("hidden"), QStringLiteral("sixsix"));
        doc.OnHideData();
        FINISH_COMMAND(ui);
        // The dialog received the very shared_ptr the view shows, and a decode count of 1 proves
        // nothing was decoded a second time.
        QCOMPARE(ui.hideDataRequests().value(0).picture, shown);
        QCOMPARE(doc.pictureCache().DecodeCount(), 1);

        // The block changed the file, so the replace dialog's request starts
        // one fresh decode and names where the picture will come from; the
        // view shows that same picture from then on.
        ui.answerPassword(QStringLiteral("sixsix"));
        ui.cancelHideData();
        doc.OnRetrieveData();
        FINISH_COMMAND(ui);
        const HideDataRequest replace = ui.hideDataRequests().value(1);
        // This request carries no decoded picture, only the cache that will supply it.
        QVERIFY(!replace.picture);
        QCOMPARE(replace.pictureSource, &doc.pictureCache());
        QVERIFY(decoded.wait());
        const std::shared_ptr<const CDibImage> replaced = doc.pictureCache().Current();
        QVERIFY(replaced);
        // The fresh decode yields a different object from the one shown before the file changed.
        QVERIFY(replaced != shown);
        QCOMPARE(doc.GetPicture(), replaced);
        QCOMPARE(doc.pictureCache().DecodeCount(), 2);
    }

    // "Use strong encryption" reaches the core; retrieving strong text and
    // hiding anew offers the box ticked and keeps the block strong.
    void strongHideAndReplaceKeepTheKind()
    {
        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        ui.answerHideData(HideDataAnswer{IDOK, QStringLiteral("first secret"), QString(), QStringLiteral("strongpw1"),
                                         false, core::BlockCipher::Strong});
        doc.OnHideData();
        // With no block to retrieve, the dialog offers Legacy by default. The scripted answer asks
        // for Strong anyway.
        QCOMPARE(ui.hideDataRequests().value(0).cipher, core::BlockCipher::Legacy);
        QCOMPARE(ui.messages(), QStringList{HideSuccessText()});
        QCOMPARE(doc.m_cipher, core::BlockCipher::Strong);
        QCOMPARE(Unlock(m_carrier, "strongpw1").cipher, core::BlockCipher::Strong);
        // The strong block does not hold the text in plain form.
        QVERIFY(!ReadFile(m_carrier).contains("first secret"));

        ui.answerPassword(QStringLiteral("strongpw1"));
        ui.answerHideData(HideDataAnswer{IDOK, QStringLiteral("second secret"), QString(), QStringLiteral("strongpw2"),
                                         false, core::BlockCipher::Strong});
        doc.OnRetrieveData();
        FINISH_COMMAND(ui);
        const HideDataRequest replace = ui.hideDataRequests().value(1);
        // The replace dialog is offered the retrieved text, marked as existing data, with the
        // cipher the block used.
        QCOMPARE(replace.text, QStringLiteral("first secret"));
        QVERIFY(replace.hasHiddenData);
        QCOMPARE(replace.cipher, core::BlockCipher::Strong);
        // Replacing swaps the block rather than stacking a second one.
        QCOMPARE(BlockCount(m_carrier), 1);
        QCOMPARE(Unlock(m_carrier, "strongpw2").cipher, core::BlockCipher::Strong);
        QCOMPARE(HiddenText(m_carrier, "strongpw2"), std::string("second secret"));

        // Legacy text is offered as it is; unticked, the replacement is legacy too.
        ui.answerPassword(QStringLiteral("strongpw2"));
        ui.answerHideDataText(QStringLiteral("plain again"), QStringLiteral("legacy1"));
        ui.answerPassword(QStringLiteral("legacy1"));
        ui.cancelHideData();
        // The first retrieve reads the strong block and replaces it with legacy text. The second
        // reads that legacy text and is cancelled, which gives request 3.
        doc.OnRetrieveData();
        doc.OnRetrieveData();
        FINISH_COMMAND(ui);
        QCOMPARE(ui.hideDataRequests().value(3).cipher, core::BlockCipher::Legacy);
        QCOMPARE(Unlock(m_carrier, "legacy1").cipher, core::BlockCipher::Legacy);
        QCOMPARE(BlockCount(m_carrier), 1);
    }

    // A strong file block of three chunks: a wrong password changes nothing,
    // the right one extracts it, and a chunk altered after the first is
    // reported without any file written.
    void strongFileBlock()
    {
        // A 2 MiB + 77 byte payload filled from its own index, so the bytes vary along the
        // payload.
        QByteArray big(2 * 1024 * 1024 + 77, '\0');
        for (qsizetype i = 0; i < big.size(); ++i)
            big[i] = static_cast<char>((i * 131) >> 3);
        WriteFile(m_payload, big);
        QVERIFY(core::HideFile(Native(m_carrier), "strongpw1", Native(m_payload), core::BlockCipher::Strong).ok());
        const QByteArray before = ReadFile(m_carrier);
        const QString out = path(QStringLiteral("out"));
        const QString target = out + QStringLiteral("/payload.bin");
        QVERIFY(QDir().mkpath(out));

        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        // A wrong password is scripted for both retrieve and remove. Each gets the
        // invalid-password message, and the carrier is left byte for byte as it was.
        ui.answerPassword(QStringLiteral("strongpw2"));
        ui.answerPassword(QStringLiteral("strongpw2"));
        doc.OnRetrieveData();
        doc.OnRemoveData();
        FINISH_COMMAND(ui);
        QCOMPARE(ui.messages(), QStringList(2, InvalidPasswordText()));
        QCOMPARE(ReadFile(m_carrier), before);

        ui.answerPassword(QStringLiteral("strongpw1"));
        // A folder answer is consumed only after the password opens the block.
        ui.answerFolder(out);
        doc.OnRetrieveData();
        FINISH_COMMAND(ui);
        QCOMPARE(ui.messages().last(), ExtractSuccessText(target));
        QCOMPARE(ReadFile(target), big);
        QVERIFY(QFile::remove(target));

        // One byte in the middle of the second chunk.
        QByteArray altered = before;
        // Byte offset into the carrier that the comment above places inside the second chunk.
        const qsizetype second = m_image.size() + 51 + (1024 * 1024 + 17) + 500000;
        // Flipping a single bit is enough for the damage to be detected.
        altered[second] = static_cast<char>(altered[second] ^ 0x40);
        WriteFile(m_carrier, altered);
        ui.answerPassword(QStringLiteral("strongpw1"));
        ui.answerFolder(out);
        doc.OnRetrieveData();
        FINISH_COMMAND(ui);
        QCOMPARE(ui.messages().last(),
                 QStringLiteral("Error-can't read file %1\nThe hidden data is damaged or was altered.\n"
                                "Nothing has been changed.").arg(m_carrier));
        QCOMPARE(ui.calls().last().icon, MB_ICONEXCLAMATION);
        // The damaged chunk comes after the first one, yet no partial output file is left in the
        // folder.
        QVERIFY(QDir(out).isEmpty());
        QCOMPARE(ReadFile(m_carrier), altered);
    }

    // Cancelled, or nothing chosen: no message, no change, the members keep
    // what the dialog gave.
    void hideNothing_data()
    {
        QTest::addColumn<HideDataAnswer>("answer");
        // A default answer is not IDOK, so the document keeps its members and only the carrier
        // check applies.
        QTest::newRow("cancelled") << HideDataAnswer{};
        // There is no text and hideFile is false: nothing to hide, even though a path is set.
        QTest::newRow("empty text") << HideDataAnswer{IDOK, QString(), QStringLiteral("/x"), QStringLiteral("pass"), false};
        // hideFile is true with an empty path: nothing to hide, even though text is present.
        QTest::newRow("empty path") << HideDataAnswer{IDOK, QStringLiteral("text"), QString(), QStringLiteral("pass"), true};
    }
    void hideNothing()
    {
        QFETCH(HideDataAnswer, answer);
        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        ui.answerHideData(answer);
        doc.OnHideData();
        FINISH_COMMAND(ui);
        QVERIFY(ui.messages().isEmpty());
        QCOMPARE(ReadFile(m_carrier), m_image);
        // Even when nothing is hidden, an OK answer still lands in the document's members.
        if (answer.result == IDOK) {
            QCOMPARE(doc.m_strText, answer.text);
            QCOMPARE(doc.m_strFilePath, answer.filePath);
            QCOMPARE(doc.m_bHideFile, answer.hideFile);
        }
    }

    // Names stand for files in the row's folder: "" is a document made by New
    // (no image path) or a text to hide, "." the folder itself. In the
    // expected text <image> and <file> stand for the resolved paths.
    void hideFailures_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("toHide");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<unsigned>("icon");
        QTest::newRow("file to hide missing") << "picture.bmp" << "gone.txt"
            << "<file> was not found." << MB_ICONSTOP;
        // The system's reason follows on a line of its own.
        QTest::newRow("image missing") << "gone.jpg" << ""
            << "Error-can't open file <image>\n<ENOENT>" << MB_ICONEXCLAMATION;
        QTest::newRow("new document") << "" << "" << "Error-can't open file \n<ENOENT>" << MB_ICONEXCLAMATION;
        QTest::newRow("image is a folder") << "." << ""
            << "Error-can't open file <image>\nIt is not a regular file.\nNothing has been changed."
            << MB_ICONEXCLAMATION;
    }
    void hideFailures()
    {
        QFETCH(QString, image);
        QFETCH(QString, toHide);
        QFETCH(QString, expected);
        QFETCH(unsigned, icon);
        // An empty name means no image path, as for a New document; "." means the row folder
        // itself; any other name is a file in the row folder.
        const QString imagePath = image.isEmpty() ? QString() : image == "." ? m_work : path(image);
        const QString filePath = toHide.isEmpty() ? QString() : path(toHide);
        expected.replace("<image>", imagePath).replace("<file>", filePath);
        // The ENOENT reason is filled in from strerror, so the expected text matches the locale
        // the test runs in.
        expected.replace("<ENOENT>", QString::fromLocal8Bit(std::strerror(ENOENT)));

        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        // For the New-document row, OnOpenDocument is never called, so the image path stays empty.
        if (!imagePath.isEmpty())
            doc.OnOpenDocument(imagePath);
        if (filePath.isEmpty())
            ui.answerHideDataText(QStringLiteral("text"), QStringLiteral("pass"));
        else
            ui.answerHideDataFile(filePath, QStringLiteral("pass"));
        doc.OnHideData();
        FINISH_COMMAND(ui);
        QCOMPARE(ui.messages(), QStringList{expected});
        // The missing payload is reported as a file error with the stop icon. Carrier failures use
        // the exclamation icon.
        QCOMPARE(ui.calls().last().icon, icon);
        // The real carrier is untouched in every row, including the rows that used a different
        // image path.
        QCOMPARE(ReadFile(m_carrier), m_image);
    }

    // The disk refuses to grow the file: the carrier stays as it was and the
    // user is told, for a new block and for a replacement alike.
    void failedWriteLeavesCarrier()
    {
        // A block must exist first, so that OnRetrieveData has something to replace.
        QVERIFY(core::HideText(Native(m_carrier), "first1", "short").ok());
        const QByteArray before = ReadFile(m_carrier);
        const QString expected = QStringLiteral("Error-can't write file %1\n%2\nNothing has been changed.")
                                     .arg(m_carrier, QString::fromLocal8Bit(std::strerror(EFBIG)));
        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        ui.answerHideDataText(QStringLiteral("more text"), QStringLiteral("second"));
        ui.answerPassword(QStringLiteral("first1"));
        // The replacement is longer than "short", so replacing grows the file too and hits the
        // limit.
        ui.answerHideDataText(QStringLiteral("a longer replacement"), QStringLiteral("second"));
        {
            // Capping the file at its current size makes any growth fail with EFBIG. Both commands
            // run inside the scope, and the limit is lifted before the checks.
            FileSizeLimit limit(static_cast<rlim_t>(before.size()));
            QVERIFY(limit.ok());
            doc.OnHideData();
            doc.OnRetrieveData();
        }
        FINISH_COMMAND(ui);
        // The new block and the replacement fail with the same report, and the carrier stays as it
        // was.
        QCOMPARE(ui.messages(), (QStringList{expected, expected}));
        QCOMPARE(ReadFile(m_carrier), before);
    }

    void hideTwiceThenRetrieveNewerAndCancel()
    {
        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        ui.answerHideDataText(QStringLiteral("first"), QStringLiteral("pass1"));
        ui.answerHideDataText(QStringLiteral("second"), QStringLiteral("pass2"));
        doc.OnHideData();
        doc.OnHideData();
        QCOMPARE(BlockCount(m_carrier), 2);
        const QByteArray twoBlocks = ReadFile(m_carrier);

        ui.answerPassword(QStringLiteral("pass2"));
        ui.cancelHideData();
        ui.answerPassword(QStringLiteral("pass1"));  // the older block's password is refused
        // The first retrieve opens the newer block and cancels the replace dialog. The second
        // tries pass1 and is refused, without opening any dialog.
        doc.OnRetrieveData();
        doc.OnRetrieveData();
        FINISH_COMMAND(ui);

        const QList<HideDataRequest> dialogs = ui.hideDataRequests();
        // There are three requests in all: two hides and the one replace dialog. The refused
        // retrieve opened none.
        QCOMPARE(dialogs.size(), 3);
        QCOMPARE(dialogs[2].text, QStringLiteral("second"));
        QVERIFY(dialogs[2].hasHiddenData);
        QCOMPARE(dialogs[2].imagePath, m_carrier);
        QCOMPARE(doc.m_strText, QStringLiteral("second"));
        QCOMPARE(ui.messages().last(), InvalidPasswordText());
        QCOMPARE(ReadFile(m_carrier), twoBlocks);
    }

    void replaceRetrievedText_data()
    {
        QTest::addColumn<bool>("hideFile");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("newBlock");   // false: the old block is only cut off
        QTest::newRow("by text") << false << QStringLiteral("replacement text") << true;
        QTest::newRow("by a file") << true << QString() << true;
        // OK with empty text and no file cuts the retrieved block off and adds nothing.
        QTest::newRow("by nothing") << false << QString() << false;
    }
    void replaceRetrievedText()
    {
        QFETCH(bool, hideFile);
        QFETCH(QString, text);
        QFETCH(bool, newBlock);
        QVERIFY(core::HideText(Native(m_carrier), "older1", "the older text").ok());
        const QByteArray withOlder = ReadFile(m_carrier);
        QVERIFY(core::HideText(Native(m_carrier), "newer1", "the newer text").ok());

        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        ui.answerPassword(QStringLiteral("newer1"));
        // hideFile picks the payload as the path, otherwise the path stays empty and the text is
        // hidden.
        ui.answerHideData(HideDataAnswer{IDOK, text, hideFile ? m_payload : QString(), QStringLiteral("brandnew"), hideFile});
        doc.OnRetrieveData();
        FINISH_COMMAND(ui);

        const QByteArray after = ReadFile(m_carrier);
        QVERIFY(after.startsWith(withOlder));   // the older block is never touched
        if (!newBlock) {
            QVERIFY(ui.messages().isEmpty());
            QCOMPARE(after, withOlder);
            return;
        }
        QCOMPARE(ui.messages(), QStringList{HideSuccessText()});
        // The file now holds the untouched older block plus the new one, and the new one opens
        // with the new password.
        QCOMPARE(BlockCount(m_carrier), 2);
        const core::UnlockedBlock block = Unlock(m_carrier, "brandnew");
        QCOMPARE(block.kind, hideFile ? core::BlockKind::File : core::BlockKind::Text);
        if (!hideFile)
            QCOMPARE(HiddenText(m_carrier, "brandnew"), text.toStdString());
    }

    // A replacement that cannot be read keeps the old block: the user gets the
    // file-error report and the carrier stays whole.
    void replaceByMissingFileKeepsOldBlock()
    {
        stackTwoBlocks(core::BlockKind::Text);
        const QByteArray before = ReadFile(m_carrier);
        const QString missing = path(QStringLiteral("gone.txt"));
        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        ui.answerPassword(QStringLiteral("newer1"));
        ui.answerHideDataFile(missing, QStringLiteral("brandnew"));
        doc.OnRetrieveData();
        FINISH_COMMAND(ui);
        // A replacement file that does not exist gets the not-found file error. The check above
        // confirms the old block is still there.
        QCOMPARE(ui.messages(), QStringList{QStringLiteral("%1 was not found.").arg(missing)});
        QCOMPARE(ui.calls().last().icon, MB_ICONSTOP);
        QCOMPARE(ReadFile(m_carrier), before);
    }

    // A text stored in Windows' code page reads as such, and so does a
    // password typed with characters beyond ASCII.
    void windowsTextAndPassword()
    {
        QVERIFY(core::HideText(Native(m_carrier), "p\xe4ss", "caf\xe9 \x80 \x93quoted\x94").ok());
        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        // The password is typed as Unicode, and it must reach the same bytes the core stored it
        // with for the block to open.
        ui.answerPassword(QStringLiteral("p\u00e4ss"));
        ui.cancelHideData();
        doc.OnRetrieveData();
        FINISH_COMMAND(ui);
        // The retrieved bytes are converted from the code page, so the document holds the Unicode
        // characters.
        QCOMPARE(doc.m_strText, QStringLiteral("caf\u00e9 \u20ac \u201cquoted\u201d"));
    }

    void extractFile_data()
    {
        QTest::addColumn<bool>("existsInFirst");
        QTest::addColumn<int>("answer");        // to the overwrite question
        QTest::addColumn<bool>("secondFolder"); // after No: another folder, else cancel
        QTest::addColumn<int>("writtenTo");     // 0 nowhere, 1 first folder, 2 second
        QTest::newRow("new file") << false << 0 << false << 1;
        QTest::newRow("overwrite yes") << true << IDYES << false << 1;
        QTest::newRow("no, another folder") << true << IDNO << true << 2;
        QTest::newRow("no, then cancelled") << true << IDNO << false << 0;
    }
    void extractFile()
    {
        QFETCH(bool, existsInFirst);
        QFETCH(int, answer);
        QFETCH(bool, secondFolder);
        QFETCH(int, writtenTo);
        stackTwoBlocks(core::BlockKind::File);
        const QByteArray carrierBytes = ReadFile(m_carrier);
        const QString first = path(QStringLiteral("first"));
        const QString second = path(QStringLiteral("second"));
        QVERIFY(QDir().mkpath(first) && QDir().mkpath(second));
        const QString firstTarget = first + QStringLiteral("/payload.bin");
        const QString secondTarget = second + QStringLiteral("/payload.bin");
        if (existsInFirst)
            WriteFile(firstTarget, "old content");

        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        ui.answerPassword(QStringLiteral("newer1"));
        ui.answerFolder(first + QLatin1Char('/'));   // a trailing separator stays single
        if (existsInFirst)
            ui.answerMessageBox(answer);
        // A second folder dialog is scripted only after No. An empty answer cancels it.
        if (answer == IDNO)
            ui.answerFolder(secondFolder ? second : QString());
        doc.OnRetrieveData();
        FINISH_COMMAND(ui);

        // Every folder dialog carries the same title text.
        for (const UiCall& folder : ui.calls(UiCallKind::Folder))
            QCOMPARE(folder.text, QStringLiteral("All Folders Automatically Recursed."));
        if (existsInFirst) {
            const UiCall question = ui.calls(UiCallKind::MessageBox).value(0);
            QCOMPARE(question.text, QStringLiteral("File '%1' exists. Do you want to overwrite?").arg(firstTarget));
            QCOMPARE(question.buttons, MB_YESNO);
            QCOMPARE(question.icon, MB_ICONEXCLAMATION);
        }
        const QString target = writtenTo == 1 ? firstTarget : secondTarget;
        if (writtenTo == 0) {
            QCOMPARE(ReadFile(firstTarget), QByteArray("old content"));
            QVERIFY(!QFile::exists(secondTarget));
            // Nothing was written: the only message box is the overwrite question, with no success
            // report.
            QCOMPARE(ui.calls(UiCallKind::MessageBox).size(), 1);
        } else {
            QCOMPARE(ReadFile(target), m_payloadBytes);
            QCOMPARE(ui.messages().last(), QStringLiteral("File successfully extracted to: ") + target);
            QCOMPARE(ui.calls().last().icon, MB_ICONINFORMATION);
            // A successful extraction makes the target folder current. cleanup restores it for the
            // next row.
            QCOMPARE(QDir::current(), QDir(writtenTo == 1 ? first : second));
        }
        if (writtenTo == 2)
            QCOMPARE(ReadFile(firstTarget), QByteArray("old content"));
        QCOMPARE(ReadFile(m_carrier), carrierBytes);   // extracting leaves the block in place
    }

    void extractCancelled()
    {
        stackTwoBlocks(core::BlockKind::File);
        const QByteArray carrierBytes = ReadFile(m_carrier);
        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        ui.answerPassword(QStringLiteral("newer1"));
        // An empty folder answer cancels: no message, and the current folder stays where it was.
        ui.answerFolder(QString());
        doc.OnRetrieveData();
        FINISH_COMMAND(ui);
        QVERIFY(ui.messages().isEmpty());
        QCOMPARE(QDir::currentPath(), m_startFolder);
        QCOMPARE(ReadFile(m_carrier), carrierBytes);
    }

    // Every carrier operation runs as a long operation, under the wait
    // cursor, with words that name the picture (and the file), and a Cancel
    // wherever the core can be asked to stop.
    void carrierOperationsRunAsLongOperations()
    {
        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        const QString out = path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        ui.answerHideDataText(QStringLiteral("first"), QStringLiteral("sixsix"));
        doc.OnHideData();
        ui.answerHideDataFile(m_payload, QStringLiteral("filepass"));
        doc.OnHideData();
        ui.answerPassword(QStringLiteral("filepass"));
        ui.answerFolder(out);
        doc.OnRetrieveData();
        ui.answerPassword(QStringLiteral("filepass"));
        doc.OnRemoveData();
        ui.answerPassword(QStringLiteral("sixsix"));
        ui.answerHideDataText(QStringLiteral("second"), QStringLiteral("sixsix"));
        doc.OnRetrieveData();
        FINISH_COMMAND(ui);

        QStringList labels;
        QList<bool> cancellable;
        // Each long operation records its label, whether it can be cancelled, and the cursor
        // depth. A depth of 1 means exactly one wait cursor was pushed.
        for (const LongOperationRun& run : ui.longOperations()) {
            labels.append(run.label);
            cancellable.append(run.cancellable);
            QCOMPARE(run.overrideCursorDepth, 1);
        }
        // Every retrieve and remove begins with an opening step and a password check before the
        // step that acts on the data.
        const QString opening = QStringLiteral("Opening picture.bmp…");
        const QString checking = QStringLiteral("Checking the password for picture.bmp…");
        QCOMPARE(labels, (QStringList{QStringLiteral("Hiding data in picture.bmp…"),
                                      QStringLiteral("Hiding payload.bin in picture.bmp…"),
                                      opening, checking, QStringLiteral("Extracting payload.bin from picture.bmp…"),
                                      opening, checking, QStringLiteral("Removing the hidden data from picture.bmp…"),
                                      opening, checking, QStringLiteral("Reading the hidden text in picture.bmp…"),
                                      QStringLiteral("Replacing the hidden data in picture.bmp…")}));
        // The opening steps and the remove step are the only ones that cannot be cancelled. Every
        // other step, including the password check, offers Cancel.
        QCOMPARE(cancellable, (QList<bool>{true, true, false, true, true, false, true, false, false, true, true, true}));
        // The last retrieve replaced the text, proving the final step ran to the end.
        QCOMPARE(HiddenText(m_carrier, "sixsix"), std::string("second"));
    }

    // The user stops an extraction at its start or half way: no file, no
    // message, the carrier as it was, and the document free again.
    void extractionStoppedByTheUser_data()
    {
        QTest::addColumn<quint64>("cancelAt");
        QTest::newRow("at the start") << quint64(0);
        // The row asks for the cancel 2 MiB into a payload just over 4 MiB, so it falls in the
        // middle of the extraction.
        QTest::newRow("half way") << (quint64(2) << 20);
    }

    void extractionStoppedByTheUser()
    {
        QFETCH(quint64, cancelAt);
        // 4 MiB plus one byte, so the 2 MiB cancel point is well inside the payload.
        WriteFile(m_payload, QByteArray((4 << 20) + 1, 'x'));
        QVERIFY(core::HideFile(Native(m_carrier), "filepass", Native(m_payload)).ok());
        const QByteArray carrierBytes = ReadFile(m_carrier);
        const QString out = path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));

        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        ui.answerPassword(QStringLiteral("filepass"));
        ui.answerFolder(out);
        ui.cancelLongOperationAt(cancelAt);
        doc.OnRetrieveData();
        FINISH_COMMAND(ui);
        QVERIFY(ui.longOperations().last().cancelRequested);
        QVERIFY(ui.messages().isEmpty());
        // The listing includes hidden and system entries, so a leftover temporary file would be
        // caught too.
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(ReadFile(m_carrier), carrierBytes);
        // Not busy afterwards: the document takes commands again after a stopped operation.
        QVERIFY(!doc.IsBusy());
    }

    // A hidden file named like the image, extracted beside it: overwriting
    // is refused, since it would destroy the image it is read from.
    void extractOntoTheImageItself()
    {
        const QString elsewhere = path(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        const QString sameName = elsewhere + QStringLiteral("/picture.bmp");
        // A file with the carrier's name, in another folder, is hidden so that the extracted name
        // matches the image.
        WriteFile(sameName, "not the image");
        QVERIFY(core::HideFile(Native(m_carrier), "secret", Native(sameName)).ok());
        const QByteArray before = ReadFile(m_carrier);

        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        ui.answerPassword(QStringLiteral("secret"));
        // Extracting into the image's own folder, with Yes scripted for the overwrite question:
        // the write is refused anyway.
        ui.answerFolder(m_work);
        ui.answerMessageBox(IDYES);
        doc.OnRetrieveData();
        FINISH_COMMAND(ui);
        QCOMPARE(ui.messages().last(),
                 QStringLiteral("Error-can't write file %1\nIt is the image file itself.\nNothing has been changed.")
                     .arg(m_carrier));
        QCOMPARE(ReadFile(m_carrier), before);
    }

    void removeOneOfTwoBlocks()
    {
        QVERIFY(core::HideText(Native(m_carrier), "older1", "the older text").ok());
        const QByteArray withOlder = ReadFile(m_carrier);
        QVERIFY(core::HideFile(Native(m_carrier), "newer1", Native(m_payload)).ok());

        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        ui.answerPassword(QStringLiteral("newer1"));
        doc.OnRemoveData();
        // Removing the newest block cuts the file back to exactly its earlier bytes.
        QCOMPARE(ReadFile(m_carrier), withOlder);
        ui.answerPassword(QStringLiteral("older1"));
        doc.OnRemoveData();
        FINISH_COMMAND(ui);

        QCOMPARE(ReadFile(m_carrier), m_image);
        const QString done = QStringLiteral("Done!!\nAll hidden text or file has been removed \nfrom ") + m_carrier;
        // Both removals show the same text, with the exclamation icon.
        QCOMPARE(ui.messages(), (QStringList{done, done}));
        QCOMPARE(ui.calls().last().icon, MB_ICONEXCLAMATION);
        // The document keeps the password of the last successful removal.
        QCOMPARE(doc.m_strPassword, QStringLiteral("older1"));
    }

    // No block and a wrong password read alike, for retrieve and remove; a
    // cancelled password dialog says nothing.
    void passwordRefused_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("withBlock");
        QTest::addColumn<bool>("cancel");
        // Three rows for each command, six in all: no block, wrong password, and cancelled.
        for (const bool remove : {false, true}) {
            const char* command = remove ? "remove" : "retrieve";
            QTest::addRow("%s, no data", command) << remove << false << false;
            QTest::addRow("%s, wrong password", command) << remove << true << false;
            QTest::addRow("%s, cancelled", command) << remove << true << true;
        }
    }
    void passwordRefused()
    {
        QFETCH(bool, remove);
        QFETCH(bool, withBlock);
        QFETCH(bool, cancel);
        if (withBlock)
            QVERIFY(core::HideText(Native(m_carrier), "right1", "text").ok());
        const QByteArray before = ReadFile(m_carrier);

        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        // A password the document already held must survive a refusal or a cancel.
        doc.m_strPassword = QStringLiteral("earlier");
        if (cancel)
            ui.cancelPassword();
        else
            ui.answerPassword(QStringLiteral("wrong1"));
        remove ? doc.OnRemoveData() : doc.OnRetrieveData();
        FINISH_COMMAND(ui);

        // Exactly one password dialog opens even when the carrier has no block, so the prompt does
        // not reveal whether data exists.
        QCOMPARE(ui.passwordDialogCount(), 1);
        if (cancel) {
            QVERIFY(ui.messages().isEmpty());
        } else {
            QCOMPARE(ui.messages(), QStringList{QStringLiteral("Invalid password or no hidden data found. Please try again.")});
            QCOMPARE(ui.calls().last().icon, MB_ICONEXCLAMATION);
        }
        QCOMPARE(doc.m_strPassword, QStringLiteral("earlier"));
        QCOMPARE(ReadFile(m_carrier), before);
    }

    void missingCarrier_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("name");   // "": a document made by New
        QTest::newRow("retrieve") << false << "gone.gif";
        QTest::newRow("remove") << true << "gone.gif";
        QTest::newRow("retrieve, new document") << false << "";
        QTest::newRow("remove, new document") << true << "";
    }
    void missingCarrier()
    {
        QFETCH(bool, remove);
        QFETCH(QString, name);
        const QString carrier = name.isEmpty() ? QString() : path(name);
        ScriptedDocumentUserInterface ui;
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(carrier);
        remove ? doc.OnRemoveData() : doc.OnRetrieveData();
        FINISH_COMMAND(ui);
        // A missing carrier is reported before any password is asked for. For a New document the
        // path is empty, so the text begins with " was not found.".
        QCOMPARE(ui.calls().size(), 1);   // no password dialog
        const UiCall report = ui.calls().first();
        QCOMPARE(report.kind, UiCallKind::FileError);
        QCOMPARE(report.text, QStringLiteral("%1 was not found.").arg(carrier));
        QCOMPARE(report.icon, MB_ICONSTOP);
    }

    void sendImageState_data()
    {
        QTest::addColumn<QString>("found");
        QTest::newRow("xdg-email found") << QStringLiteral("/usr/bin/xdg-email");
        QTest::newRow("none") << QString();
    }
    void sendImageState()
    {
        QFETCH(QString, found);
        ScriptedDocumentUserInterface ui;
        // Registering xdg-email makes the executable lookup succeed. Without it the lookup finds
        // nothing.
        if (!found.isEmpty())
            ui.setExecutable(QStringLiteral("xdg-email"), found);
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        const CCmdUI state = CommandRouter::QueryState(CommandRouter::Chain{&doc}, ID_FILE_SEND_MAIL);
        // The command is enabled when xdg-email is found. When it is not, the item is removed from
        // the menu instead of being disabled.
        QCOMPARE(state.enabled(), std::optional<bool>(!found.isEmpty()));
        QCOMPARE(state.removeFromMenu(), found.isEmpty());
        QCOMPARE(ui.calls(UiCallKind::FindExecutable).value(0).text, QStringLiteral("xdg-email"));
    }

    void sendImage_data()
    {
        QTest::addColumn<bool>("found");
        QTest::addColumn<ProcessOutcome>("outcome");
        QTest::addColumn<QString>("message");    // "" for none
        QTest::newRow("sent") << true << ProcessOutcome{true, false, 0} << QString();
        // The first line is the framework's; the second names what is missing.
        const QString noXdgEmail =
            QStringLiteral("Unable to load mail system support.\nxdg-email (package xdg-utils) is not installed.");
        // A default outcome is the cannot-start case, and it gets the same text as a missing
        // xdg-email.
        QTest::newRow("cannot start") << true << ProcessOutcome{} << noXdgEmail;
        QTest::newRow("no mail program")
            << true << ProcessOutcome{true, false, 3}
            << QStringLiteral("Unable to load mail system support.\nNo mail program is set up on this desktop.");
        // The failed and crashed rows both get the generic mail-failure text.
        QTest::newRow("failed") << true << ProcessOutcome{true, false, 4} << MailFailedText();
        QTest::newRow("crashed") << true << ProcessOutcome{true, true, 0} << MailFailedText();
        // Nothing is looked up successfully and no process outcome is scripted, so no process
        // runs.
        QTest::newRow("not found") << false << ProcessOutcome{} << noXdgEmail;
    }
    void sendImage()
    {
        QFETCH(bool, found);
        QFETCH(ProcessOutcome, outcome);
        QFETCH(QString, message);
        ScriptedDocumentUserInterface ui;
        if (found) {
            ui.setExecutable(QStringLiteral("xdg-email"), QStringLiteral("/usr/bin/xdg-email"));
            ui.answerProcess(outcome);
        }
        CTavriskDoc doc(ui);
        doc.OnOpenDocument(m_carrier);
        doc.OnFileSendMail();
        FINISH_COMMAND(ui);
        QCOMPARE(ui.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        if (found) {
            const UiCall run = ui.calls(UiCallKind::RunProcess).value(0);
            QCOMPARE(run.text, QStringLiteral("/usr/bin/xdg-email"));
            // xdg-email is run by its found path, with the carrier attached by --attach.
            QCOMPARE(run.arguments, (QStringList{QStringLiteral("--attach"), m_carrier}));
        }
    }
};

QTEST_MAIN(TestTavriskDoc)
#include "test_tavrisk_doc.moc"
