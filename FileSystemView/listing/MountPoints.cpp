// SPDX-License-Identifier: BSD-3-Clause
#include "MountPoints_p.h"

#include <QDir>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#endif

namespace {

#ifdef Q_OS_LINUX
// mountinfo writes a space, tab, newline and backslash in a path as \ and three octal digits.
QString unescaped(const std::string &field)
{
    std::string path;
    for (std::string::size_type i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            path += char(std::strtol(field.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        } else {
            path += field[i];
        }
    }
    return QFile::decodeName(QByteArray::fromStdString(path));
}

bool isBelow(const QString &path, const QString &point)
{
    if (!path.startsWith(point))
        return false;
    return path.size() == point.size() || point.endsWith(QLatin1Char('/')) || path.at(point.size()) == QLatin1Char('/');
}
#endif

} // namespace

QString MountPoints::of(const QString &path)
{
    const QString clean = QDir::fromNativeSeparators(path);
#if defined(Q_OS_LINUX)
    if (readings == 0)
        reread();
    const auto found = std::find_if(points.cbegin(), points.cend(), [&](const QString &point) {
        return isBelow(clean, point);
    });
    return found != points.cend() ? *found : QStringLiteral("/");
#elif defined(Q_OS_WIN)
    // "//server/share/..." or "C:/...".
    if (clean.startsWith(QLatin1String("//")))
        return clean.section(QLatin1Char('/'), 0, 3).toLower();
    return clean.left(2).toUpper();
#else
    return clean.section(QLatin1Char('/'), 0, 1);
#endif
}

void MountPoints::reread()
{
    ++readings;
#ifdef Q_OS_LINUX
    points.clear();
    std::ifstream table("/proc/self/mountinfo");
    // "36 35 98:0 /root /mount/point options ...": the fifth field.
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (fields >> id >> parent >> device >> root >> point)
            points.append(unescaped(point));
    }
    std::sort(points.begin(), points.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
#endif
}
