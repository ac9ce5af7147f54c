// SPDX-License-Identifier: BSD-3-Clause
#ifndef PANELCASES_H
#define PANELCASES_H

#include "Fixture.h"
#include "Measurement.h"

// The panel's operations, each timed on its own with its setup left out of the time, until
// what the user waits for is there: every listing applied, the late ones too, and the favorites
// file written. `expected` is the number of folders the limit found.
namespace PanelCases {
// (a), (e): constructing the panel with config's Desktop; the heap memory per tree item
// that the construction added, when asked for.
Run constructWithDesktop(const Fixture &fixture, Fixture::Config config, qint64 expected,
                         double *bytesPerItem = nullptr);
// (b), (g): the Desktop item collapsed and expanded again, which lists the level below it.
Run collapseAndExpandDesktop(const Fixture &fixture, Fixture::Config config);
// (f): the same with the Desktop's two levels below it expanded: three levels re-listed.
Run collapseAndExpandDeepDesktop(const Fixture &fixture);
// (c): the favorites file lists 200 favorites, which the construction adds.
Run constructWithStoredFavorites(const Fixture &fixture, qint64 expected);
// (d): H added through the host's signal until the file holds it, then its item expanded.
Run addAndExpandHugeFavorite(const Fixture &fixture, qint64 expected);
// The context switches per second of an idle panel that polls the drives, over seconds: hidden,
// or shown in a window of 30 rows with W as the Desktop.
enum class Shown { No, Yes };
double idleWakeUpsPerSecond(const Fixture &fixture, Shown shown, int seconds);
}

#endif // PANELCASES_H
