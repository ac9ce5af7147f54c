// SPDX-License-Identifier: BSD-3-Clause
#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include <QLocale>
#include <QSize>
#include <QString>
#include <QStringList>

struct DemoOptions
{
    QString folder;      // the folder to open first
    QString language;    // as given with --lang; empty for the system's
    QLocale locale;      // the language of the texts
    QString screenshot;  // empty: run interactively
    QSize size;          // the window's size
};

// Reads the demo's command line. --help, --version and errors print their
// text and end the process, as command-line programs do.
DemoOptions parseCommandLine(const QStringList &arguments);

#endif // COMMANDLINE_H
