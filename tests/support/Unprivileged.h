// SPDX-License-Identifier: BSD-3-Clause
#ifndef UNPRIVILEGED_H
#define UNPRIVILEGED_H

#include <QString>
#include <QTest>

// True when this process reads and writes files whatever their permission bits, as root
// does: a file without any permission is opened for reading to find out.
bool bypassesFilePermissions();

// Runs testFunction ("name" or "name:dataTag") of this test executable again in a child
// process that is bound by permission bits: as root, through setpriv without any
// capabilities. An empty string when the child ran it and it passed, else what went wrong.
QString runWithFilePermissions(const QString &testFunction);

// The running test function and data tag, as the test executable takes them on its command line.
QString currentTestName();

// At the start of a test function: when this process bypasses permission bits, runs the
// function in a child process that does not, checks that it passed there, and returns. On
// Windows a file's only permission is its read-only attribute, which binds every process.
#ifdef Q_OS_WIN
#define FSV_RUN_WITH_FILE_PERMISSIONS() do { } while (false)
#else
#define FSV_RUN_WITH_FILE_PERMISSIONS()                                                    \
    do {                                                                                   \
        if (bypassesFilePermissions()) {                                                   \
            const QString failure = runWithFilePermissions(currentTestName());            \
            QVERIFY2(failure.isEmpty(), qPrintable(failure));                              \
            return;                                                                        \
        }                                                                                  \
    } while (false)
#endif

#endif // UNPRIVILEGED_H
