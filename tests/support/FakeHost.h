// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAKEHOST_H
#define FAKEHOST_H

#include <QCoreApplication>
#include <QStringList>
#include <QWidget>

// The host's file view, as the panel's wiring expects it: it adds favorites and records
// the folders the panel asks it to open.
class TestFileView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    QStringList opened;

signals:
    void sglAddFavoritesItem(const QString &path);

public slots:
    void slotOpenFileDirectory(const QString &path) { opened.append(path); }
};

// Adds path as the host's file view does, then lets the event loop turn, as a host's does after
// each of its events: the panel saves the additions of one turn at its end.
template <typename FileView>
void addFavorite(FileView &fileView, const QString &path)
{
    emit fileView.sglAddFavoritesItem(path);
    QCoreApplication::processEvents();
}

// The host's main window, as the panel's wiring expects it.
class TestMainWindow : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    int switches = 0;

public slots:
    void slotSwitchToPreviousView() { ++switches; }
};

#endif // FAKEHOST_H
