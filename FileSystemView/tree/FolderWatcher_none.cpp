// SPDX-License-Identifier: BSD-3-Clause
#include "FolderWatcher_p.h"

// Nothing is watched here: every shown folder is listed again on the drive poll's tick.
struct FolderWatcher::State
{
};

FolderWatcher::FolderWatcher(QObject *) {}

FolderWatcher::~FolderWatcher() = default;

void FolderWatcher::watch(const QStringList &, const QStringList &) {}

QSet<QString> FolderWatcher::watched() const
{
    return {};
}

QStringList FolderWatcher::takeChanged()
{
    return {};
}

QEvent::Type FolderWatcher::changedEvent()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}
