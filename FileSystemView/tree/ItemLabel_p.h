// SPDX-License-Identifier: BSD-3-Clause
#ifndef ITEMLABEL_P_H
#define ITEMLABEL_P_H

#include <QString>

namespace ItemLabel {

// The text of an item that stands for path as given: its last name, trailing separators left
// out, or the path itself where there is none, as for a root ("/", "C:/").
QString ofPath(const QString &path);

} // namespace ItemLabel

#endif // ITEMLABEL_P_H
