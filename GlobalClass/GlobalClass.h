// SPDX-License-Identifier: BSD-3-Clause
#ifndef GLOBALCLASS_H
#define GLOBALCLASS_H

#include <QtGlobal>
#include <QString>

#if defined(GLOBALCLASS_LIBRARY)
#  define GLOBALCLASS_EXPORT Q_DECL_EXPORT
#else
#  define GLOBALCLASS_EXPORT Q_DECL_IMPORT
#endif

/*!
    The host's shared services, reduced to what the folder panel asks of them.
*/
class GLOBALCLASS_EXPORT GlobalClass
{
public:
    /*!
        Returns the path of the INI file that holds the configuration \a name:
        "<generic config>/FileSystemView/<name>.ini", where <generic config> is
        QStandardPaths::GenericConfigLocation (on Linux $XDG_CONFIG_HOME when it
        is an absolute path, else ~/.config; on Windows %LOCALAPPDATA%). The path is computed afresh at
        every call from the environment, so the same name in the same
        environment always gives the same file. The folder is created when it
        is missing; the file never is.
    */
    static QString GetConfigurePath(const QString &name);
};

#endif // GLOBALCLASS_H
