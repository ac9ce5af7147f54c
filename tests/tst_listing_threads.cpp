// SPDX-License-Identifier: BSD-3-Clause
// A listing thread that cannot be started, as at a process, cgroup or container thread limit:
// the host goes on, the items wait, and what waited lists once a thread can start again.

#include "FileSystemView.h"
#include "ListingWorkers_p.h"
#include "TestSupport.h"

#include <QTest>
#include <QTreeWidgetItem>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <pthread.h>

namespace {

std::atomic<bool> failThreads{false};

using CreateThread = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);

} // namespace

// Found before the C library's, by every caller in the process: std::thread's too.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes,
                              void *(*run)(void *), void *argument)
{
    if (failThreads.load())
        return EAGAIN;
    static const auto next = reinterpret_cast<CreateThread>(::dlsym(RTLD_NEXT, "pthread_create"));
    return next(thread, attributes, run, argument);
}

class tst_ListingThreads : public QObject
{
    Q_OBJECT

private slots:
    // First in the process, so that no worker of an earlier listing is there to take the work.
    void failedThreadStartLeavesItemsAsTheyAre();
};

void tst_ListingThreads::failedThreadStartLeavesItemsAsTheyAre()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"local/sub"}));
    QCOMPARE(ListingWorkers::threadCount(), 0);

    failThreads = true;
    FileSystemView panel;
    failThreads = false;
    QCOMPARE(ListingWorkers::threadCount(), 0);
    // Its listing waited for a thread in vain: the Desktop shows nothing, as for a stalled share.
    QTreeWidgetItem *desktop = desktopSection(panel);
    QCOMPARE(desktop->childCount(), 0);

    // The next listing starts a thread, which lists what waited too, filled in as it comes.
    const ListingWorkers::ListingPtr listing = ListingWorkers::start(env.root());
    QVERIFY(ListingWorkers::wait(listing, 5000));
    QVERIFY(ListingWorkers::threadCount() > 0);
    QTRY_COMPARE(childTexts(desktop), QStringList({"local"}));
    QTRY_COMPARE(childTexts(desktop->child(0)), QStringList({"sub"}));
}

QTEST_MAIN(tst_ListingThreads)
#include "tst_listing_threads.moc"
