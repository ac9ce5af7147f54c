// SPDX-License-Identifier: BSD-3-Clause
// Times the panel's construction and expansions against the file system's own limit, QDir
// and QFileSystemModel on fixtures made for the run, and prints medians and ratios.

#include "Baselines.h"
#include "Fixture.h"
#include "ListingRule.h"
#include "PanelCases.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <functional>

#include <sched.h>

namespace {

constexpr int defaultRepetitions = 5;
// The hidden panel's wake-ups are few and steady; the shown one's are measured as a user's
// desktop would be left for a minute.
constexpr int idleSeconds = 3;
constexpr int shownIdleSeconds = 60;

enum Variant { Panel, Limit, QDirListing, Model, VariantCount };
const char *const variantNames[VariantCount] = {"panel", "limit", "QDir", "QFSM"};

struct Results
{
    QVector<double> ms[VariantCount];
    QVector<double> cpuMs[VariantCount];
    QVector<double> switches[VariantCount];
    qint64 folders[VariantCount] = {};
    QVector<double> ratios[VariantCount]; // panel / variant
    QVector<double> cpuToLimit;          // the panel's processor time / the limit's
};

struct Case
{
    QString label;
    std::function<Run(qint64 expected)> panel;
    Listings listings;
    int modelRepetitions; // QFSM runs in the first this many repetitions only
    double limitGoal;  // panel / limit at most this; 0 for none
    double modelGoal;  // panel / QFSM at most this; 0 for none
    Results results = {};
    qint64 expected = 0; // the folders the limit finds
};

int usableCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QStringLiteral("?");
}

QStringList listedChildren(const QString &folder)
{
    QStringList paths;
    const QFileInfoList entries = ListingRule::listedEntries(folder);
    for (const QFileInfo &entry : entries)
        paths.append(entry.absoluteFilePath());
    return paths;
}

Run runVariant(const Case &c, int variant)
{
    switch (variant) {
    case Panel: return c.panel(c.expected);
    case Limit: return listWithPosix(c.listings);
    case QDirListing: return listWithQDir(c.listings);
    default: return listWithModel(c.listings);
    }
}

// The variants in an order that turns with each repetition, so that none always runs first.
void runRepetition(Case &c, int repetition)
{
    Run runs[VariantCount];
    const int variants = repetition < c.modelRepetitions ? VariantCount : Model;
    for (int i = 0; i < variants; ++i) {
        const int variant = (i + repetition) % variants;
        runs[variant] = runVariant(c, variant);
        c.results.ms[variant].append(runs[variant].ms);
        c.results.cpuMs[variant].append(runs[variant].cpuMs);
        c.results.switches[variant].append(runs[variant].switches);
        c.results.folders[variant] = runs[variant].folders;
    }
    for (int variant = Limit; variant < variants; ++variant)
        c.results.ratios[variant].append(runs[Panel].ms / runs[variant].ms);
    c.results.cpuToLimit.append(runs[Panel].cpuMs / runs[Limit].cpuMs);
}

QString goalText(double ratio, double goal)
{
    if (goal <= 0)
        return QString();
    return QStringLiteral(" (goal <= %1: %2)").arg(goal, 0, 'f', 2).arg(ratio <= goal ? "met" : "NOT met");
}

void print(QTextStream &out, const Case &c)
{
    const int variants = c.modelRepetitions > 0 ? VariantCount : Model;
    out << c.label << '\n';
    for (int variant = Panel; variant < variants; ++variant) {
        out << QStringLiteral("    %1 %2 ms   cpu %3 ms   switches %4   folders found %5\n")
                   .arg(QString::fromLatin1(variantNames[variant]), -6)
                   .arg(median(c.results.ms[variant]), 9, 'f', 1)
                   .arg(median(c.results.cpuMs[variant]), 9, 'f', 1)
                   .arg(median(c.results.switches[variant]), 6, 'f', 0)
                   .arg(c.results.folders[variant]);
    }
    const double toLimit = median(c.results.ratios[Limit]);
    out << QStringLiteral("    panel/limit %1%2\n").arg(toLimit, 0, 'f', 2).arg(goalText(toLimit, c.limitGoal));
    out << QStringLiteral("    cpu panel/limit %1\n").arg(median(c.results.cpuToLimit), 0, 'f', 2);
    out << QStringLiteral("    panel/QDir  %1\n").arg(median(c.results.ratios[QDirListing]), 0, 'f', 2);
    if (c.modelRepetitions > 0) {
        const double toModel = median(c.results.ratios[Model]);
        out << QStringLiteral("    panel/QFSM  %1%2\n").arg(toModel, 0, 'f', 2).arg(goalText(toModel, c.modelGoal));
    }
}

// The folders below folder down to depth levels, folder itself included, as the listings of an
// expansion with that many levels open read them.
QStringList branch(const QString &folder, int depth)
{
    QStringList folders{folder};
    if (depth > 0) {
        for (const QString &child : listedChildren(folder))
            folders += branch(child, depth - 1);
    }
    return folders;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTextStream out(stdout);
    out << "Making the fixtures..." << Qt::endl;
    const Fixture fixture;
    if (!fixture.isValid()) {
        std::fprintf(stderr, "fsv-bench: cannot make the fixtures\n");
        return 1;
    }
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : defaultRepetitions;
    // The letters of the cases to run, all by default.
    const QString chosen = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString drive = QDir::rootPath();
    using Config = Fixture::Config;

    QVector<double> bytesPerItem;
    QVector<Case> cases = {
        {QStringLiteral("(a) construct the panel, W as the Desktop"),
         [&](qint64 expected) {
             double bytes = 0;
             const Run run = PanelCases::constructWithDesktop(fixture, Config::DesktopIsWide, expected, &bytes);
             bytesPerItem.append(bytes);
             return run;
         },
         {{fixture.wide()}, {drive}}, repetitions, 1.25, 0.25},
        {QStringLiteral("(b) collapse and expand the Desktop item"),
         [&](qint64) { return PanelCases::collapseAndExpandDesktop(fixture, Config::DesktopIsWide); },
         {{}, listedChildren(fixture.wide())}, 0, 1.25, 0},
        {QStringLiteral("(c) construct the panel with 200 stored favorites (a clean file, which loading leaves as it is)"),
         [&](qint64 expected) { return PanelCases::constructWithStoredFavorites(fixture, expected); },
         {{}, fixture.favorites() + QStringList{fixture.emptyDesktop(), drive}}, repetitions, 0, 0},
        {QStringLiteral("(d) add H as a favorite until the file holds it, and expand it"),
         [&](qint64 expected) { return PanelCases::addAndExpandHugeFavorite(fixture, expected); },
         // QFileSystemModel takes half a minute here, so it runs once.
         {{fixture.huge()}, {}}, 1, 1.25, 0},
        {QStringLiteral("(e) construct the panel, H (20,000 folders) as the Desktop"),
         [&](qint64 expected) { return PanelCases::constructWithDesktop(fixture, Config::DesktopIsHuge, expected); },
         {{fixture.huge()}, {drive}}, 0, 0, 0},
        {QStringLiteral("(e) construct the panel, V (200,000 folders) as the Desktop"),
         [&](qint64 expected) { return PanelCases::constructWithDesktop(fixture, Config::DesktopIsVast, expected); },
         {{fixture.vast()}, {drive}}, 0, 0, 0},
        {QStringLiteral("(f) collapse and expand the Desktop T with its two levels below open: three levels listed"),
         [&](qint64) { return PanelCases::collapseAndExpandDeepDesktop(fixture); },
         {{}, branch(fixture.deep(), 3)}, 0, 0, 0},
        {QStringLiteral("(g) collapse and expand the Desktop B of 2,000 folders"),
         [&](qint64) { return PanelCases::collapseAndExpandDesktop(fixture, Config::DesktopIsBroad); },
         {{}, listedChildren(fixture.broad())}, 0, 0, 0},
    };
    const auto isChosen = [&](const Case &c) { return chosen.isEmpty() || chosen.contains(c.label.at(1)); };
    for (Case &c : cases)
        c.expected = isChosen(c) ? listWithPosix(c.listings).folders : 0;

    out << "fsv-bench: W = 1000 folders x (20 folders + 80 files), H = 20,000 empty folders, "
           "V = 200,000 empty folders,\n"
           "T = 20 x 20 x 20 folders, B = 2,000 folders x 5 folders, 200 favorites x 20 folders\n"
        << repetitions << " interleaved repetitions; medians of times and of per-repetition ratios; "
        << usableCpus() << " CPUs usable\n"
        << "The limit, QDir and QFSM also list \"" << drive
        << "\" wherever the panel lists it (This Computer, in (a), (c) and (e)); QFSM has no re-listing for (b)\n"
        << "and runs once in (d). The panel's times run until what its user waits for is there: every listing\n"
        << "applied, late ones included, and in (d) the favorites file written; cpu is the processor time of\n"
        << "all the process's threads meanwhile, switches their context switches. QFSM's run until its rows\n"
        << "are loaded.\n"
        << "Load average at start: " << loadAverage() << Qt::endl;
    for (int repetition = 0; repetition < repetitions; ++repetition) {
        for (Case &c : cases) {
            if (isChosen(c))
                runRepetition(c, repetition);
        }
    }
    for (const Case &c : qAsConst(cases)) {
        if (isChosen(c))
            print(out, c);
    }
    if (isChosen(cases.at(4))) {
        const double scaling = median(cases.at(5).results.ms[Panel]) / median(cases.at(4).results.ms[Panel]);
        out << QStringLiteral("Desktop of 200,000 folders / of 20,000: %1 (goal <= 10.50: %2)\n")
                   .arg(scaling, 0, 'f', 2)
                   .arg(scaling <= 10.5 ? "met" : "NOT met");
    }
    if (isChosen(cases.at(0))) {
        out << QStringLiteral("Heap memory per tree item for (a): %1 bytes (goal <= 450: %2)\n")
                   .arg(median(bytesPerItem), 0, 'f', 0)
                   .arg(median(bytesPerItem) <= 450 ? "met" : "NOT met");
    }
    out << QStringLiteral("Context switches per second of an idle panel polling the drives: %1\n")
               .arg(PanelCases::idleWakeUpsPerSecond(fixture, PanelCases::Shown::No, idleSeconds), 0, 'f', 1);
    if (chosen.isEmpty() || chosen.contains(QLatin1Char('i'))) {
        out << QStringLiteral("(i) context switches per second over %1 s of an idle panel shown with 30 rows "
                              "of W as the Desktop, polling the drives: %2\n")
                   .arg(shownIdleSeconds)
                   .arg(PanelCases::idleWakeUpsPerSecond(fixture, PanelCases::Shown::Yes, shownIdleSeconds), 0,
                        'f', 1);
    }
    out << "Load average at end: " << loadAverage() << Qt::endl;
    return 0;
}
