// SPDX-License-Identifier: BSD-3-Clause
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

namespace {

// Turns the argument list into a filled DemoOptions, or ends the process through fail() or the
// parser. Defaults replace a missing folder, size or locale, while language and screenshot stay
// empty when not given. The application's name should be set beforehand, as fail() puts it before
// its message.
constexpr QSize defaultSize(960, 600);

// Never returns, so callers need no error value and can go on as if their input were valid.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(message));
    std::exit(EXIT_FAILURE);
}

QSize parseSize(const QString &text)
{
    // The anchors and the limit of 2 to 5 digits keep both toInt() calls within range: 1280x800
    // passes, while 5x600 and 960 are refused.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$")).match(text);
    if (!match.hasMatch())
        fail(QStringLiteral("invalid size \"%1\"; expected WIDTHxHEIGHT, for example 960x600").arg(text));
    return QSize(match.captured(1).toInt(), match.captured(2).toInt());
}

} // namespace

DemoOptions parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A small file browser that shows the FileSystemView folder panel beside a file list."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption langOption(QStringLiteral("lang"),
        QStringLiteral("Show the texts in LANGUAGE (de, fr, en); the system's language by default."),
        QStringLiteral("LANGUAGE"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
        QStringLiteral("Show the window, save a PNG of it to FILE once it has settled, and exit."),
        QStringLiteral("FILE"));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
        QStringLiteral("The window's size, for example 1280x800 (default: 960x600)."),
        QStringLiteral("WIDTHxHEIGHT"));
    parser.addOptions({langOption, screenshotOption, sizeOption});
    parser.addPositionalArgument(QStringLiteral("folder"),
        QStringLiteral("The folder to open first (default: your home folder)."), QStringLiteral("[folder]"));
    // Has to run before any value is read. Unknown options end the process here.
    parser.process(arguments);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        fail(QStringLiteral("give at most one folder"));

    DemoOptions options;
    // A relative folder is resolved against the current directory; whether it exists is not
    // checked here.
    options.folder = positional.isEmpty() ? QDir::homePath() : QDir(positional.first()).absolutePath();
    options.language = parser.value(langOption);
    // QLocale falls back to the C locale for a name it does not know, so such a language raises no
    // error.
    options.locale = options.language.isEmpty() ? QLocale::system() : QLocale(options.language);
    options.screenshot = parser.value(screenshotOption);
    options.size = parser.isSet(sizeOption) ? parseSize(parser.value(sizeOption)) : defaultSize;
    return options;
}
