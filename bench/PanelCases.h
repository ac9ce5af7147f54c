// SPDX-License-Identifier: BSD-3-Clause
#ifndef PANELCASES_H
#define PANELCASES_H

#include "Measurement.h"

class Fixture;

// The panel's operations, each timed on its own with its setup left out of the time.
namespace PanelCases {
// (a), with the resident memory per tree item that the construction added.
Run constructWithWideDesktop(const Fixture &fixture, double *bytesPerItem);
// (b): the Desktop item collapsed and expanded again, which lists the level below it.
Run collapseAndExpandDesktop(const Fixture &fixture);
// (c): the favorites file lists 200 favorites, which the construction adds and writes back.
Run constructWithStoredFavorites(const Fixture &fixture);
// (d): H added through the host's signal, then its item expanded.
Run addAndExpandHugeFavorite(const Fixture &fixture);
}

#endif // PANELCASES_H
