// SPDX-License-Identifier: BSD-3-Clause
#include "ItemLabel_p.h"

#include <QFileInfo>

namespace {

bool isSeparator(QChar c)
{
#ifdef Q_OS_WIN
    if (c == QLatin1Char('\\'))
        return true;
#endif
    return c == QLatin1Char('/');
}

} // namespace

QString ItemLabel::ofPath(const QString &path)
{
    int end = path.size();
    while (end > 0 && isSeparator(path.at(end - 1)))
        --end;
    const QString name = QFileInfo(path.left(end)).fileName();
    return name.isEmpty() ? path : name;
}
