// SPDX-License-Identifier: BSD-3-Clause
#ifndef TRANSLATIONS_H
#define TRANSLATIONS_H

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QCoreApplication;
class QLocale;
QT_END_NAMESPACE

// Installs the panel's, the demo's and (when present) Qt's own translations
// for locale. Must run before the panel is created: it translates its texts once.
// Returns false when neither the panel nor the demo has a translation for it.
bool installTranslations(QCoreApplication &app, const QLocale &locale);

#endif // TRANSLATIONS_H
