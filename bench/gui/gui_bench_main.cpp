// tavrisk-gui-bench: how long the GUI's event loop is ever kept from running
// while the document hides a large file into a picture and extracts it again,
// legacy and strong kinds. The program's own document and user interface run
// on the offscreen platform, the dialogs answered in code and the progress
// dialog real; a timer on the UI thread ticks every 5 ms, and the longest gap
// between two ticks (or between the command's start or end and the nearest
// tick) is what a user would see as a frozen window.

#include "bench/bench_files.h"
#include "core/carrier.h"
#include "document/document_user_interface.h"
#include "document/tavrisk_doc.h"
#include "framework/user_interface.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrisk::bench {
namespace {

constexpr double kTargetMs = 100;
const char* const kPassword = "bench-pass-1";

// The program's widget services with the document's dialogs answered in
// code: the payload, its password and kind, the output folder. Messages are
// collected instead of shown (a box would wait for a user).
class BenchUserInterface : public WidgetUserInterface, public IDocumentUserInterface {
public:
    QString payload;
    QString outFolder;
    core::BlockCipher cipher = core::BlockCipher::Legacy;
    QStringList messages;

    HideDataAnswer RunHideDataDialog(const HideDataRequest&) override
    {
        return HideDataAnswer{IDOK, QString(), payload, QString::fromLatin1(kPassword), true, cipher};
    }
    PasswordAnswer RunPasswordDialog() override { return PasswordAnswer{IDOK, QString::fromLatin1(kPassword)}; }
    QString AskForFolder(const QString&) override { return outFolder; }
    int ShowMessage(const QString& text, unsigned) override
    {
        messages.append(text);
        return IDYES;
    }
    void ReportFileError(int errorNumber, const QString& path) override
    {
        messages.append(QStringLiteral("file error %1 on %2").arg(errorNumber).arg(path));
    }
};

struct Gaps {
    std::vector<double> longestMs;  // per run
    std::vector<double> seconds;    // per run, the command's wall time

    double Worst() const { return *std::max_element(longestMs.begin(), longestMs.end()); }
    double MedianSeconds() const
    {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

// Runs command while a UI-thread timer ticks; records the longest time the
// event loop went without a tick.
void MeasureGaps(const std::function<void()>& command, Gaps& gaps)
{
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    clock.start();
    timer.start(5);
    command();
    const qint64 end = clock.nsecsElapsed();
    timer.stop();
    longest = std::max(longest, end - lastTick);
    gaps.longestMs.push_back(static_cast<double>(longest) / 1e6);
    gaps.seconds.push_back(static_cast<double>(end) / 1e9);
}

void Expect(bool condition, const std::string& what)
{
    if (!condition)
        throw std::runtime_error("check failed: " + what);
}

struct Row {
    const char* name;
    core::BlockCipher cipher;
    Gaps hide;
    Gaps extract;
};

int Run(std::uint64_t sizeMiB, const std::string& parent, int repeat)
{
    const std::string folder = MakeWorkFolder(parent);
    const std::string payload = folder + "/payload.bin";
    const std::string carrier = folder + "/photo.jpg";
    const std::string out = folder + "/out";
    std::filesystem::create_directories(out);
    std::printf("Writing a %llu MiB payload into %s ...\n", static_cast<unsigned long long>(sizeMiB), folder.c_str());
    std::fflush(stdout);
    WritePayload(payload, sizeMiB << 20);

    BenchUserInterface ui;
    ui.payload = QFile::decodeName(payload.c_str());
    ui.outFolder = QFile::decodeName(out.c_str());
    std::vector<Row> rows{{"legacy", core::BlockCipher::Legacy, {}, {}},
                          {"strong", core::BlockCipher::Strong, {}, {}}};
    for (int round = 0; round < repeat; ++round) {
        for (Row& row : rows) {
            WriteSmallFile(carrier, TinyJpeg());
            std::filesystem::remove(out + "/payload.bin");
            ui.cipher = row.cipher;
            ui.messages.clear();
            CTavriskDoc doc(ui);
            doc.OnOpenDocument(QFile::decodeName(carrier.c_str()));
            MeasureGaps([&] { doc.OnHideData(); }, row.hide);
            Expect(ui.messages.size() == 1 && FileSize(carrier) > (sizeMiB << 20),
                   std::string(row.name) + " hide: " + ui.messages.join(QLatin1Char('|')).toStdString());
            ui.messages.clear();
            MeasureGaps([&] { doc.OnRetrieveData(); }, row.extract);
            Expect(ui.messages.size() == 1 && FileSize(out + "/payload.bin") == (sizeMiB << 20),
                   std::string(row.name) + " extract: " + ui.messages.join(QLatin1Char('|')).toStdString());
            if (round == 0)
                Expect(SameContent(payload, out + "/payload.bin"), "the extracted file is the payload");
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);

    std::printf("\n%-8s %-8s %16s %16s %10s %8s  %s\n", "kind", "command", "longest gap", "(every run, ms)",
                "median", "target", "verdict");
    bool allMet = true;
    for (const Row& row : rows) {
        for (const auto& [command, gaps] : {std::pair<const char*, const Gaps*>{"hide", &row.hide},
                                            std::pair<const char*, const Gaps*>{"extract", &row.extract}}) {
            const bool met = gaps->Worst() < kTargetMs;
            allMet = allMet && met;
            std::string every;
            for (double ms : gaps->longestMs) {
                if (!every.empty())
                    every += ' ';
                every += std::to_string(static_cast<int>(ms + 0.5));
            }
            std::printf("%-8s %-8s %13.1f ms %16s %8.3f s %5.0f ms  %s\n", row.name, command, gaps->Worst(),
                        every.c_str(), gaps->MedianSeconds(), kTargetMs, met ? "met" : "MISSED");
        }
    }
    std::printf("\nsize %llu MiB, %d run(s) each; the longest gap is the worst of the runs, the median is the "
                "command's wall time.\n",
                static_cast<unsigned long long>(sizeMiB), repeat);
    return allMet ? 0 : 1;
}

} // namespace
} // namespace tavrisk::bench

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The GUI's event loop while a large file is hidden and extracted."));
    parser.addHelpOption();
    const QCommandLineOption size(QStringLiteral("size-mib"), QStringLiteral("Payload size in MiB."),
                                  QStringLiteral("MiB"), QStringLiteral("1024"));
    const QCommandLineOption dir(QStringLiteral("dir"), QStringLiteral("Where the work folder goes."),
                                 QStringLiteral("folder"), QStringLiteral("/var/tmp"));
    const QCommandLineOption repeat(QStringLiteral("repeat"), QStringLiteral("Runs of each command."),
                                    QStringLiteral("count"), QStringLiteral("3"));
    parser.addOptions({size, dir, repeat});
    parser.process(app);
    try {
        return tavrisk::bench::Run(parser.value(size).toULongLong(), parser.value(dir).toStdString(),
                                   std::max(1, parser.value(repeat).toInt()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrisk-gui-bench: %s\n", e.what());
        return 2;
    }
}
