// SPDX-License-Identifier: BSD-3-Clause
// Memory over many panels: creating and destroying a panel over a large Desktop again and
// again must not grow the process. The resident size is printed; the sanitizer build's leak
// checker examines the same run.

#include "FileSystemView.h"
#include "ResidentSize.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <QTreeWidgetItem>

#include <memory>

#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__)
#define FSV_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FSV_ADDRESS_SANITIZER
#endif
#endif

namespace {

constexpr int desktopFolders = 1000;
constexpr int subfolders = 20;
#ifdef FSV_ADDRESS_SANITIZER
// Each allocation records a stack there; the leak checker needs only a few panels.
constexpr int cycles = 10;
#else
constexpr int cycles = 50;
#endif
constexpr int expandedPerCycle = 10;

// Desktop/f0000 ... f0999, each with s00 ... s19.
bool makeLargeDesktop(const QString &desktop)
{
    for (int i = 0; i < desktopFolders; ++i) {
        const QByteArray folder = QFile::encodeName(desktop) + "/f" + QByteArray::number(i).rightJustified(4, '0');
        if (::mkdir(folder.constData(), 0700) != 0)
            return false;
        for (int j = 0; j < subfolders; ++j) {
            const QByteArray sub = folder + "/s" + QByteArray::number(j).rightJustified(2, '0');
            if (::mkdir(sub.constData(), 0700) != 0)
                return false;
        }
    }
    return true;
}

// One host session in window: build the panel, show it, expand some folders, add a favorite,
// close it. Returns the resident size while the panel was open.
qint64 useOnePanel(QWidget *window, const QString &favorite)
{
    auto panel = std::make_unique<FileSystemView>(window);
    TestFileView host;
    panel->BindingConnectionsWithWidget(&host);
    panel->show();
    QTreeWidgetItem *desktop = desktopSection(*panel);
    for (int i = 0; i < expandedPerCycle; ++i)
        desktop->child(i)->setExpanded(true);
    addFavorite(host, favorite);
    QCoreApplication::processEvents();
    return residentBytes();
}

} // namespace

class tst_PanelMemory : public QObject
{
    Q_OBJECT

private slots:
    void repeatedPanelsDoNotGrow();
};

void tst_PanelMemory::repeatedPanelsDoNotGrow()
{
    TestEnvironment env;
    QVERIFY(makeLargeDesktop(env.desktopPath()));
    const QString favorite = QDir(env.desktopPath()).filePath(QStringLiteral("f0000"));
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The first panel also loads plugins and fills caches that stay for the process.
    const qint64 start = residentBytes();
    const qint64 firstPanel = useOnePanel(&window, favorite) - start;
    const qint64 before = residentBytes();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < cycles; ++i)
        useOnePanel(&window, favorite);
    const qint64 elapsedMs = clock.elapsed();
    const qint64 after = residentBytes();

    qInfo("%d panels over %d x %d folders in %lld ms; resident %.1f MiB before, %.1f MiB after "
          "(growth %.1f MiB; the first panel took %.1f MiB)",
          cycles, desktopFolders, subfolders, elapsedMs, inMiB(before), inMiB(after),
          inMiB(after - before), inMiB(firstPanel));
#ifndef FSV_ADDRESS_SANITIZER
    // Ten panels' worth: a panel leaked in each cycle would add fifty. AddressSanitizer holds
    // freed memory back, so there only its leak checker judges.
    QVERIFY2(after - before < 10 * firstPanel,
             qPrintable(QStringLiteral("grew by %1 bytes").arg(after - before)));
#endif
}

QTEST_MAIN(tst_PanelMemory)
#include "tst_panel_memory.moc"
