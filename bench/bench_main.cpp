// tavrisk-bench: hide, extract and remove a large file with tavrisk-cli, each
// beside the plain shell commands that move the same bytes (cat >>, tail -c,
// truncate, each followed by sync of the file written, as ours flushes too).
// The strong block kind is measured beside them: hide --strong and its
// extraction against our own legacy hide and extraction of the same payload.
// Every measurement is repeated; the table shows the median time and the
// highest peak memory.

#include "bench/bench_files.h"
#include "bench/bench_process.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace tavrisk::bench {
namespace {

// Defaults for the command-line options; cli starts as the build's TAVRISK_CLI_PATH and --cli
// replaces it.
struct Options {
    std::uint64_t sizeMiB = 1024;
    std::string parentDir = "/var/tmp";
    int repeat = 3;
    int warmup = 1;
    std::string cli = TAVRISK_CLI_PATH;
};

struct Series {
    std::vector<double> seconds;
    long peakRssKiB = 0;

    // A non-zero exit status ends the whole benchmark. Peak memory keeps the highest value seen
    // across the runs.
    void Add(const Measurement& m, const std::string& what)
    {
        if (m.exitCode != 0)
            throw std::runtime_error(what + " failed with status " + std::to_string(m.exitCode));
        seconds.push_back(m.seconds);
        peakRssKiB = std::max(peakRssKiB, m.peakRssKiB);
    }
    // Takes the middle element after sorting; with 3 runs that is the second fastest, and with an
    // even count the upper of the two middle ones. Needs at least one recorded run.
    double Median() const
    {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

struct Operation {
    const char* name;
    const char* baselineName;
    // The largest allowed ratio of our median time to the baseline's median.
    double target;
    Series ours;
    Series baseline;
};

class Bench {
public:
    Bench(const Options& options, const std::string& folder)
        : m_options(options),
          m_payload(folder + "/payload.bin"),
          m_password(folder + "/password.txt"),
          m_ours(folder + "/ours.jpg"),
          m_strong(folder + "/strong.jpg"),
          m_outStrong(folder + "/out-strong"),
          m_base(folder + "/base.jpg"),
          m_outOurs(folder + "/out-ours"),
          m_outBase(folder + "/out-base")
    {
        // The option is limited to 2000 MiB, so the shift cannot overflow 64 bits.
        m_size = options.sizeMiB << 20;
        std::printf("Writing a %llu MiB payload into %s ...\n", static_cast<unsigned long long>(options.sizeMiB),
                    folder.c_str());
        std::fflush(stdout);
        // The payload is written once and reused by every round and every command.
        WritePayload(m_payload, m_size);
        WriteSmallFile(m_password, "bench-pass\n");
        std::filesystem::create_directories(m_outOurs);
        std::filesystem::create_directories(m_outBase);
        std::filesystem::create_directories(m_outStrong);
    }

    // A round with record false is a warm-up: its times are checked but not kept.
    void RunRound(int round, bool record)
    {
        m_recording = record;
        // Both carriers are rewritten from the same picture each round, so every hide starts on
        // the plain image and both sides append to equal files.
        const std::string image = TinyJpeg();
        WriteSmallFile(m_ours, image);
        WriteSmallFile(m_base, image);
        const std::string outOurs = m_outOurs + "/payload.bin";
        const std::string outBase = m_outBase + "/payload.bin";
        // Earlier outputs are removed, so retrieve and tail each write a new file instead of
        // finding one in place.
        std::filesystem::remove(outOurs);
        std::filesystem::remove(outBase);
        // Alternate who goes first, so neither always meets a busier disk.
        const bool oursFirst = round % 2 == 0;

        Measure(m_hide, oursFirst,
                [&] { return RunMeasured({m_options.cli, "hide", m_ours, "--file", m_payload, "--legacy",
                                          "--password-stdin"}, m_password); },
                [&] { return RunShellMeasured("cat " + Q(m_payload) + " >> " + Q(m_base) + " && sync " + Q(m_base)); });
        // block = type, n, password, m, name, content, length word, magic
        const std::uint64_t block = 1 + 1 + 10 + 1 + 11 + m_size + 4 + 8;
        Expect(FileSize(m_ours) == image.size() + block, "the carrier grew by one block");
        Expect(FileSize(m_base) == image.size() + m_size, "cat appended the payload");

        Measure(m_extract, oursFirst,
                [&] { return RunMeasured({m_options.cli, "retrieve", m_ours, "--output-dir", m_outOurs,
                                          "--password-stdin"}, m_password); },
                [&] { return RunShellMeasured("tail -c " + std::to_string(m_size) + " " + Q(m_base) + " > " +
                                              Q(outBase) + " && sync " + Q(outBase)); });
        // The full byte comparison runs only in round 0, which happens in the first warm-up round
        // and again in the first recorded one.
        if (round == 0) {
            Expect(SameContent(m_payload, outOurs), "tavrisk-cli extracted the payload exactly");
            Expect(SameContent(m_payload, outBase), "tail extracted the payload exactly");
        }

        Measure(m_remove, oursFirst,
                [&] { return RunMeasured({m_options.cli, "remove", m_ours, "--password-stdin"}, m_password); },
                [&] { return RunShellMeasured("truncate -s " + std::to_string(image.size()) + " " + Q(m_base) +
                                              " && sync " + Q(m_base)); });
        // Both removals must leave exactly the picture's size, so the next round starts from a
        // clean carrier.
        Expect(FileSize(m_ours) == image.size(), "remove gave back the picture");
        Expect(FileSize(m_base) == image.size(), "truncate gave back the picture");
        std::filesystem::remove(outOurs);
        std::filesystem::remove(outBase);
        RunStrongRound(image, round);
    }

    // The strong kind on the same payload; its remove is not timed (it cuts
    // the file the same way).
    void RunStrongRound(const std::string& image, int round)
    {
        WriteSmallFile(m_strong, image);
        const std::string outStrong = m_outStrong + "/payload.bin";
        std::filesystem::remove(outStrong);
        Record(m_strongHide, [&] { return RunMeasured({m_options.cli, "hide", m_strong, "--file", m_payload,
                                                       "--strong", "--password-stdin"}, m_password); },
               "strong hide");
        // header 51, kind, m, name, content, 17 per 1 MiB chunk, trailer 12
        const std::uint64_t plain = 1 + 1 + 11 + m_size;
        // Rounds up to whole 1 MiB chunks; at 1024 MiB, plain is 13 bytes past 1024 MiB, so 1025
        // chunks and a growth of 51 + 1073741837 + 17425 + 12 = 1073759325 bytes.
        const std::uint64_t chunks = (plain + (1u << 20) - 1) >> 20;
        Expect(FileSize(m_strong) == image.size() + 51 + plain + 17 * chunks + 12, "the carrier grew by one strong block");
        Record(m_strongExtract, [&] { return RunMeasured({m_options.cli, "retrieve", m_strong, "--output-dir",
                                                          m_outStrong, "--password-stdin"}, m_password); },
               "strong extract");
        if (round == 0)
            Expect(SameContent(m_payload, outStrong), "the strong block gave back the payload exactly");
        // Run directly instead of through Record, so it is never timed and a failure shows as the
        // Expect message.
        const Measurement removed = RunMeasured({m_options.cli, "remove", m_strong, "--password-stdin"}, m_password);
        Expect(removed.exitCode == 0 && FileSize(m_strong) == image.size(), "strong remove gave back the picture");
        std::filesystem::remove(outStrong);
    }

    bool PrintTable() const
    {
        constexpr double kMemoryLimitMiB = 64;
        std::printf("\n%-8s %12s %12s  %-22s %6s %7s %10s %10s  %s\n", "op", "tavrisk-cli", "baseline",
                    "(baseline command)", "ratio", "target", "RSS ours", "RSS base", "verdict");
        bool allMet = true;
        for (const Operation* op : {&m_hide, &m_extract, &m_remove}) {
            const double ours = op->ours.Median();
            const double base = op->baseline.Median();
            // A zero baseline median leaves the ratio at 0 instead of dividing by it.
            const double ratio = base > 0 ? ours / base : 0;
            const double rssOurs = static_cast<double>(op->ours.peakRssKiB) / 1024.0;
            const double rssBase = static_cast<double>(op->baseline.peakRssKiB) / 1024.0;
            // An operation passes only when both its time ratio and our peak memory are within
            // bounds.
            const bool met = ratio <= op->target && rssOurs < kMemoryLimitMiB;
            allMet = allMet && met;
            std::printf("%-8s %10.3f s %10.3f s  %-22s %6.2f %6.2fx %6.1f MiB %6.1f MiB  %s\n", op->name, ours,
                        base, op->baselineName, ratio, op->target, rssOurs, rssBase, met ? "met" : "MISSED");
        }
        std::printf("\nevery run (s):\n");
        for (const Operation* op : {&m_hide, &m_extract, &m_remove}) {
            std::printf("  %-8s ours", op->name);
            for (double t : op->ours.seconds)
                std::printf(" %.3f", t);
            std::printf("   baseline");
            for (double t : op->baseline.seconds)
                std::printf(" %.3f", t);
            std::printf("\n");
        }
        // The strong table is called first so it is always printed; with allMet on the left, &&
        // would skip it once a legacy row had missed.
        allMet = PrintStrongTable() && allMet;
        std::printf("\nsize %llu MiB, %d warm-up round(s), median of %d runs each, peak RSS is the highest of the runs; "
                    "targets: time ratio as shown, peak memory under %.0f MiB.\n",
                    static_cast<unsigned long long>(m_options.sizeMiB), m_options.warmup, m_options.repeat,
                    kMemoryLimitMiB);
        return allMet;
    }

private:
    bool PrintStrongTable() const
    {
        constexpr double kStrongMemoryLimitMiB = 128; // the key derivation alone takes 64 MiB
        constexpr double kStrongTarget = 1.5;
        std::printf("\n%-15s %12s %12s %6s %7s %10s  %s\n", "strong kind", "--strong", "legacy", "ratio", "target",
                    "RSS", "verdict");
        bool allMet = true;
        const std::pair<const Series*, const Operation*> rows[] = {{&m_strongHide, &m_hide},
                                                                   {&m_strongExtract, &m_extract}};
        for (const auto& [strong, legacy] : rows) {
            const double ours = strong->Median();
            // The strong kind is judged against our own legacy median for the same operation, not
            // against the shell commands.
            const double base = legacy->ours.Median();
            const double ratio = base > 0 ? ours / base : 0;
            const double rss = static_cast<double>(strong->peakRssKiB) / 1024.0;
            const bool met = ratio <= kStrongTarget && rss < kStrongMemoryLimitMiB;
            allMet = allMet && met;
            std::printf("%-15s %10.3f s %10.3f s %6.2f %6.2fx %6.1f MiB  %s\n", legacy->name, ours, base, ratio,
                        kStrongTarget, rss, met ? "met" : "MISSED");
        }
        std::printf("strong runs (s): hide");
        for (double t : m_strongHide.seconds)
            std::printf(" %.3f", t);
        std::printf("   extract");
        for (double t : m_strongExtract.seconds)
            std::printf(" %.3f", t);
        std::printf("   (peak memory target under %.0f MiB)\n", kStrongMemoryLimitMiB);
        return allMet;
    }

    template <class Command>
    void Record(Series& series, Command command, const std::string& what)
    {
        ::sync(); // a quiet disk first, as for the others
        const Measurement m = command();
        // Warm-up runs are not kept but still have to succeed.
        if (m_recording)
            series.Add(m, what);
        else if (m.exitCode != 0)
            throw std::runtime_error(what + " failed with status " + std::to_string(m.exitCode));
    }

    template <class Ours, class Base>
    void Measure(Operation& op, bool oursFirst, Ours ours, Base base)
    {
        // During warm-up the results go into a throwaway copy, so Add still checks exit statuses
        // without touching the recorded series.
        Operation scratch{op.name, op.baselineName, op.target, {}, {}};
        Operation& into = m_recording ? op : scratch;
        const std::string what = op.name;
        // Each command starts on a quiet disk: the writeback (and, on a file
        // system mounted with discard, the trimming) left by the one before
        // is finished first and not charged to it.
        const auto settled = [](auto command) {
            ::sync();
            return command();
        };
        // The order flips each round, so neither side always runs second.
        if (oursFirst) {
            into.ours.Add(settled(ours), "tavrisk-cli " + what);
            into.baseline.Add(settled(base), what + " baseline");
        } else {
            into.baseline.Add(settled(base), what + " baseline");
            into.ours.Add(settled(ours), "tavrisk-cli " + what);
        }
    }

    // Every path is quoted before it goes into a shell command line.
    static std::string Q(const std::string& path) { return ShellQuote(path); }

    static void Expect(bool condition, const std::string& what)
    {
        if (!condition)
            throw std::runtime_error("check failed: " + what);
    }

    Options m_options;
    // Set by each RunRound call; Measure and Record read it to decide whether to keep results.
    bool m_recording = true;
    std::uint64_t m_size = 0;
    std::string m_payload, m_password, m_ours, m_strong, m_outStrong, m_base, m_outOurs, m_outBase;
    Series m_strongHide;
    Series m_strongExtract;
    // Hide and extract may take up to 1.25 times the shell baseline, remove up to twice it.
    Operation m_hide{"hide", "cat >> + sync", 1.25, {}, {}};
    Operation m_extract{"extract", "tail -c > + sync", 1.25, {}, {}};
    Operation m_remove{"remove", "truncate -s + sync", 2.0, {}, {}};
};

} // namespace
} // namespace tavrisk::bench

int main(int argc, char** argv)
{
    using namespace tavrisk::bench;
    Options options;
    CLI::App app{"Times tavrisk-cli hide / retrieve / remove on a large file against cat, tail and truncate.",
                 "tavrisk-bench"};
    // The 2000 MiB upper bound also keeps the size within the carrier checks and the shift in
    // Bench.
    app.add_option("--size-mib", options.sizeMiB, "Payload size in MiB (default 1024)")->check(CLI::Range(1, 2000));
    app.add_option("--dir", options.parentDir, "Folder in which a temporary work folder is made (default /var/tmp)");
    app.add_option("--repeat", options.repeat, "Runs per measurement (default 3)")->check(CLI::Range(1, 99));
    app.add_option("--warmup", options.warmup,
                   "Unmeasured rounds first: the first large writes into a fresh area of the disk "
                   "are slower for whichever command meets them (default 1)")
        ->check(CLI::Range(0, 9));
    app.add_option("--cli", options.cli, "The tavrisk-cli to measure");
    CLI11_PARSE(app, argc, argv);

    std::string folder;
    int status = 0;
    try {
        folder = MakeWorkFolder(options.parentDir);
        // Made inside the try so a failure while writing the payload still reaches the cleanup
        // below.
        Bench bench(options, folder);
        for (int round = 0; round < options.warmup; ++round) {
            std::printf("warm-up round %d of %d\n", round + 1, options.warmup);
            std::fflush(stdout);
            bench.RunRound(round, false);
        }
        for (int round = 0; round < options.repeat; ++round) {
            std::printf("round %d of %d\n", round + 1, options.repeat);
            std::fflush(stdout);
            bench.RunRound(round, true);
        }
        // Exit status 3 means the runs worked but a target was missed. Status 1 below means an
        // error stopped the benchmark.
        status = bench.PrintTable() ? 0 : 3;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrisk-bench: %s\n", e.what());
        status = 1;
    }
    // The work folder is removed whether or not the runs succeeded. The error_code overload keeps
    // a failed cleanup from throwing past the status.
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    return status;
}
