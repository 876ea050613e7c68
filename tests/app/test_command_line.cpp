// The program's command line: what it asks for, whether a display is there,
// the real `tavrisk` answering --help and --version and refusing to start
// without a display (a separate process with its own environment), and the
// desktop entry that hands files to it.

#include "app/command_line.h"
#include "app/display_check.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Registers the enum as a metatype so that QTest::addColumn and QFETCH can carry it through the
// data table of parse.
Q_DECLARE_METATYPE(CommandLineRequest::Action)

namespace {

// Outcome of one child run; exitCode stays -1 and both outputs stay empty when the child did not
// finish in time or did not exit normally.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the built program with arguments; environment changes: "NAME=value"
// sets, "NAME" alone removes.
Run RunProgram(const QStringList& arguments, const QStringList& changes)
{
    // Starts from the test's own environment so that the child differs only in the listed
    // variables; kNoDisplay, for instance, removes DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM
    // and keeps the rest.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& change : changes) {
        // Splits at the first '=' only, so "A=b=c" sets A to "b=c" and "A=" sets A to an empty
        // value rather than removing it.
        const qsizetype equals = change.indexOf(QLatin1Char('='));
        if (equals < 0)
            environment.remove(change);
        else
            environment.insert(change.left(equals), change.mid(equals + 1));
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TAVRISK_PROGRAM), arguments);
    Run run;
    // Returning the default Run here leaves exitCode at -1, which no test expects, so a hang or
    // crash fails the comparison instead of passing.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// With all three gone the child has no X11 or Wayland display and no forced platform, the case
// displayMissing's "nothing set" row answers as missing.
const QStringList kNoDisplay{QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                             QStringLiteral("QT_QPA_PLATFORM")};

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void displayMissing_data();
    void displayMissing();
    void helpAndVersionAnswerOnStandardOutput_data();
    void helpAndVersionAnswerOnStandardOutput();
    void withoutDisplayItSaysSoAndExits();
    void unknownOptionIsAUsageError();
    void desktopEntryHandsFilesOver();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");  // after the program
    QTest::addColumn<CommandLineRequest::Action>("action");
    QTest::addColumn<QStringList>("files");  // "@" stands for the current folder
    using A = CommandLineRequest::Action;
    QTest::newRow("nothing") << QStringList{} << A::Run << QStringList{};
    QTest::newRow("files, relative and absolute")
        << QStringList{"a.jpg", "/pics/b.gif", "sub/c.bmp"} << A::Run
        << QStringList{"@/a.jpg", "/pics/b.gif", "@/sub/c.bmp"};
    // The URL's %20 is decoded to a space and the scheme dropped, leaving a plain absolute path.
    QTest::newRow("file URL") << QStringList{"file:///pics/My%20Photo.jpg"} << A::Run
                              << QStringList{"/pics/My Photo.jpg"};
    // "--" ends the options, so "-odd.jpg" is taken as a relative file name and made absolute.
    QTest::newRow("a name like an option after --") << QStringList{"--", "-odd.jpg"} << A::Run
                                                      << QStringList{"@/-odd.jpg"};
    QTest::newRow("--help") << QStringList{"--help"} << A::ShowHelp << QStringList{};
    // Help wins even after a file name, and the file list is then left empty.
    QTest::newRow("-h among files") << QStringList{"a.jpg", "-h"} << A::ShowHelp << QStringList{};
    QTest::newRow("--version") << QStringList{"--version"} << A::ShowVersion << QStringList{};
    QTest::newRow("-v") << QStringList{"-v"} << A::ShowVersion << QStringList{};
    // Help still wins over an option the parser does not know, together with its value.
    QTest::newRow("help beside an unknown option") << QStringList{"-platform", "x", "--help"} << A::ShowHelp
                                                   << QStringList{};
    // The Error result shows that "-reverse" is not split into single letters, one of which would
    // otherwise be -v.
    QTest::newRow("a Qt option is not read as letters") << QStringList{"-reverse"} << A::Error << QStringList{};
    QTest::newRow("unknown option") << QStringList{"--print"} << A::Error << QStringList{};
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLineRequest::Action, action);
    QFETCH(QStringList, files);
    // Expected paths follow wherever the test runs: "@/a.jpg" becomes the current folder plus
    // "/a.jpg".
    for (QString& file : files)
        file.replace(QLatin1Char('@'), QDir::currentPath());
    // The first element is taken as the program, as in argv, so the table lists only what follows
    // it.
    const CommandLineRequest request = ParseCommandLine(QStringList{QStringLiteral("tavrisk")} + arguments);
    QCOMPARE(request.action, action);
    QCOMPARE(request.files, files);
    // An error text is expected exactly for the Error action and an empty one for every other
    // action.
    QCOMPARE(request.error.isEmpty(), action != CommandLineRequest::Action::Error);
}

void TestCommandLine::displayMissing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");  // NAME=value
    QTest::addColumn<bool>("missing");
    QTest::newRow("nothing set") << QStringList{} << QStringList{} << true;
    QTest::newRow("X11") << QStringList{} << QStringList{"DISPLAY=:0"} << false;
    QTest::newRow("Wayland") << QStringList{} << QStringList{"WAYLAND_DISPLAY=wayland-0"} << false;
    // A DISPLAY that is set but empty counts as no display.
    QTest::newRow("empty DISPLAY") << QStringList{} << QStringList{"DISPLAY="} << true;
    QTest::newRow("offscreen asked for") << QStringList{} << QStringList{"QT_QPA_PLATFORM=offscreen"} << false;
    QTest::newRow("offscreen with options") << QStringList{} << QStringList{"QT_QPA_PLATFORM=offscreen:size=640x480"}
                                            << false;
    // Forcing xcb needs an X11 display; a Wayland one alone does not satisfy it.
    QTest::newRow("xcb without X11") << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=w"}
                                     << true;
    // Of a ';'-separated platform list, one whose display is present is enough.
    QTest::newRow("wayland or xcb") << QStringList{} << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:1"}
                                    << false;
    // The command-line platform outranks QT_QPA_PLATFORM, in both directions, as the next row
    // shows too.
    QTest::newRow("-platform overrides") << QStringList{"-platform", "offscreen"}
                                         << QStringList{"QT_QPA_PLATFORM=xcb"} << false;
    QTest::newRow("--platform xcb") << QStringList{"--platform", "xcb"} << QStringList{"QT_QPA_PLATFORM=offscreen"}
                                    << true;
}

void TestCommandLine::displayMissing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(bool, missing);
    // Built empty rather than from the system environment, so each row sees only its own
    // variables.
    QProcessEnvironment env;
    for (const QString& entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    QCOMPARE(DisplayMissing(QStringList{QStringLiteral("tavrisk")} + arguments, env), missing);
}

void TestCommandLine::helpAndVersionAnswerOnStandardOutput_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("starts");
    QTest::newRow("--help") << "--help" << QByteArray("Usage: tavrisk [OPTION...] [FILE...]\n");
    // The version text is joined at compile time from TAVRISK_PROJECT_VERSION, so the expected
    // first line follows the built version.
    QTest::newRow("--version") << "--version" << QByteArray("tavrisk " TAVRISK_PROJECT_VERSION "\n");
}

void TestCommandLine::helpAndVersionAnswerOnStandardOutput()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, starts);
    // No display needed for either.
    const Run run = RunProgram({option}, kNoDisplay);
    QCOMPARE(run.exitCode, 0);
    // On failure the child's actual standard output is printed with the message.
    QVERIFY2(run.out.startsWith(starts), run.out.constData());
    QCOMPARE(run.err, QByteArray());
}

void TestCommandLine::withoutDisplayItSaysSoAndExits()
{
    // A file argument without any display must end with exit code 1, a message on standard error
    // and nothing on standard output.
    const Run run = RunProgram({QStringLiteral("picture.jpg")}, kNoDisplay);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith("tavrisk: no display found"), run.err.constData());
    QVERIFY2(run.err.contains("tavrisk-cli does the same work"), run.err.constData());
    QVERIFY(!run.err.contains("Reinstalling"));
}

void TestCommandLine::unknownOptionIsAUsageError()
{
    // The offscreen platform gets past the display check, so the unknown option is what ends the
    // run, with exit code 2.
    const Run run = RunProgram({QStringLiteral("--print")}, {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains("tavrisk: Unknown option 'print'.\nTry 'tavrisk --help'"), run.err.constData());
}

// The desktop starts the program with the files chosen in a file manager
// ("Open With") and offers it for the three picture types, naming no default.
void TestCommandLine::desktopEntryHandsFilesOver()
{
    QFile file(QStringLiteral(TAVRISK_DESKTOP_ENTRY));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList keys;
    while (!file.atEnd()) {
        // Trimmed so that surrounding spaces and the line ending do not stop the prefix match.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Only these keys are kept, in file order; the comparison then demands Exec before
        // MimeType and no InitialPreference line at all.
        if (line.startsWith(QLatin1String("Exec=")) || line.startsWith(QLatin1String("MimeType="))
            || line.startsWith(QLatin1String("InitialPreference=")))
            keys << line;
    }
    // %F is the desktop-entry field code for a list of local files; the MimeType list ends with a
    // semicolon.
    QCOMPARE(keys, (QStringList{QStringLiteral("Exec=tavrisk %F"),
                                QStringLiteral("MimeType=image/jpeg;image/gif;image/bmp;")}));
    // The validation is skipped when desktop-file-validate is not on the PATH.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validator.isEmpty()) {
        QProcess check;
        check.start(validator, {file.fileName()});
        QVERIFY(check.waitForFinished(30000));
        QCOMPARE(check.exitCode(), 0);
    }
}

QTEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
