// SPDX-License-Identifier: BSD-3-Clause
#include "DemoResources.h"

#include <QtGlobal>

// Stays outside any namespace, as Q_INIT_RESOURCE requires of its caller.
void initDemoResources()
{
    Q_INIT_RESOURCE(fileSystem);
    Q_INIT_RESOURCE(demo_translations);
}
