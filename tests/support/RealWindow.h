// SPDX-License-Identifier: BSD-3-Clause
#ifndef REALWINDOW_H
#define REALWINDOW_H

// A real window for the tests: a private Xvfb server, and key and pointer events made by the
// X server itself through the XTest extension, as a user's would be.

#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib's names would hide Qt's.
#undef KeyPress
#undef KeyRelease
#undef None
#undef Bool
#undef Status
#undef CursorShape
#undef FocusIn
#undef FocusOut
#undef FontChange
#undef Expose
#undef Unsorted

constexpr int xServerWaitMs = 5000;

// A private X server for this process, on a display number it picks itself.
class XServer
{
public:
    XServer()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) {
            reason = QStringLiteral("Xvfb is not installed");
            return;
        }
        server.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("1024x768x24")});
        while (server.state() != QProcess::NotRunning && !server.canReadLine())
            server.waitForReadyRead(xServerWaitMs);
        const QByteArray number = server.readLine().trimmed();
        if (number.isEmpty())
            reason = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(server.readAllStandardError());
        else
            name = ':' + number;
    }

    ~XServer()
    {
        server.terminate();
        if (!server.waitForFinished(xServerWaitMs))
            server.kill();
        server.waitForFinished();
    }

    QByteArray display() const { return name; }
    QString unavailableReason() const { return reason; }

private:
    QProcess server;
    QByteArray name;
    QString reason;
};

// Points Qt at server's display through the xcb platform, before the application object is
// made; where no server could be started, at the offscreen platform instead, and gives why.
inline QString useDisplayOf(const XServer &server)
{
    if (server.display().isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return QStringLiteral("no X server could be started: ") + server.unavailableReason();
    }
    qputenv("DISPLAY", server.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Drawn without OpenGL, which would only load the system's drivers.
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    return QString();
}

// Input made by the X server, as a user's would be.
class FakeInput
{
public:
    FakeInput() : display(XOpenDisplay(nullptr)) {}
    ~FakeInput()
    {
        if (display)
            XCloseDisplay(display);
    }
    bool isValid() const { return display; }

    void key(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down, CurrentTime);
        XFlush(display);
    }

    // Button 1 is the left one, 3 the right one.
    void click(const QPoint &global, unsigned int button = 1)
    {
        XTestFakeMotionEvent(display, -1, global.x(), global.y(), CurrentTime);
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XFlush(display);
    }

    // Presses the left button at from, moves in steps to to, and lets go there.
    void drag(const QPoint &from, const QPoint &to)
    {
        XTestFakeMotionEvent(display, -1, from.x(), from.y(), CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        for (int step = 1; step <= 10; ++step) {
            const QPoint at = from + (to - from) * step / 10;
            XTestFakeMotionEvent(display, -1, at.x(), at.y(), 20);
        }
        XTestFakeButtonEvent(display, 1, False, 50);
        XFlush(display);
    }

private:
    Display *display;
};

// Notes the longest time the event loop did not come round to a 10 ms timer.
class LoopWatch
{
public:
    LoopWatch()
    {
        clock.start();
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longest = qMax(longest, clock.restart());
        });
        timer.start();
    }
    qint64 longestGapMs() const { return qMax(longest, clock.elapsed()); }
    void restart()
    {
        longest = 0;
        clock.restart();
    }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 longest = 0;
};

#endif // REALWINDOW_H
