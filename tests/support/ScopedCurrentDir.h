// SPDX-License-Identifier: BSD-3-Clause
#ifndef SCOPEDCURRENTDIR_H
#define SCOPEDCURRENTDIR_H

#include <QDir>
#include <QString>

// Makes dir the process's current directory for the object's lifetime.
class ScopedCurrentDir
{
public:
    explicit ScopedCurrentDir(const QString &dir)
        : saved(QDir::currentPath())
        , changed(QDir::setCurrent(dir))
    {
    }
    ~ScopedCurrentDir()
    {
        if (changed)
            QDir::setCurrent(saved);
    }
    ScopedCurrentDir(const ScopedCurrentDir &) = delete;
    ScopedCurrentDir &operator=(const ScopedCurrentDir &) = delete;

    bool isValid() const { return changed; }

private:
    const QString saved;
    const bool changed;
};

#endif // SCOPEDCURRENTDIR_H
