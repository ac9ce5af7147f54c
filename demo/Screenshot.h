// SPDX-License-Identifier: BSD-3-Clause
#ifndef SCREENSHOT_H
#define SCREENSHOT_H

#include <QString>

class MainWindow;

// Once the window has settled (its file list is read and painted), saves a
// PNG of it to file and ends the event loop: exit code 0 when saved, 1 if not.
void saveScreenshotWhenSettled(MainWindow *window, const QString &file);

#endif // SCREENSHOT_H
