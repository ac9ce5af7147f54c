// SPDX-License-Identifier: BSD-3-Clause
#ifndef DEMORESOURCES_H
#define DEMORESOURCES_H

// Registers the icons and translations that the demo's static library holds;
// resources in a static library are not registered on their own.
void initDemoResources();

#endif // DEMORESOURCES_H
