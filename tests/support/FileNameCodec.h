// SPDX-License-Identifier: BSD-3-Clause
#ifndef FILENAMECODEC_H
#define FILENAMECODEC_H

// The codec by which Qt decodes file names, set for a scope. Qt 5 takes the locale's codec,
// which a test may replace; Qt 6 decodes file names as UTF-8 on Unix, whatever the locale, so
// there only UTF-8 can be had.

#include <QByteArray>
#include <QtGlobal>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

class ScopedFileNameCodec
{
public:
    // An empty name keeps the codec as it is.
    explicit ScopedFileNameCodec(const QByteArray &name)
    {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        saved = QTextCodec::codecForLocale();
        if (!name.isEmpty())
            QTextCodec::setCodecForLocale(QTextCodec::codecForName(name));
#else
        available = name.isEmpty() || name == "UTF-8";
#endif
    }
    ~ScopedFileNameCodec()
    {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        QTextCodec::setCodecForLocale(saved);
#endif
    }
    ScopedFileNameCodec(const ScopedFileNameCodec &) = delete;
    ScopedFileNameCodec &operator=(const ScopedFileNameCodec &) = delete;

    // False when this Qt cannot decode file names by the codec asked for.
    bool isAvailable() const { return available; }

    static constexpr const char *unavailableReason = "only Qt 5 decodes file names by the locale's codec";

private:
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QTextCodec *saved = nullptr;
#endif
    bool available = true;
};

#endif // FILENAMECODEC_H
