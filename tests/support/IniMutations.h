// SPDX-License-Identifier: BSD-3-Clause
#ifndef INIMUTATIONS_H
#define INIMUTATIONS_H

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QVector>

// A file to start from, by name.
struct SeedFile
{
    QString name;
    QByteArray contents;
};

// A changed file and the changes that made it.
struct Mutation
{
    QByteArray contents;
    QString description;
};

// Reproducible damage to INI files, as a hand edit, a torn write or another program leaves it:
// bit flips, inserted tokens, deleted runs, splices of two files, rewritten "Number" values and
// "Favorites" key numbers, and repeated entries. The same seed gives the same mutations.
class IniMutator
{
public:
    IniMutator(QVector<SeedFile> seedFiles, quint32 seed);

    // One to three changes to a seed file picked at random.
    Mutation next();

private:
    QString mutate(QByteArray &data);
    QString flipBit(QByteArray &data);
    QString insertToken(QByteArray &data);
    QString deleteRun(QByteArray &data);
    QString splice(QByteArray &data);
    QString rewriteNumber(QByteArray &data);
    QString renumberKey(QByteArray &data);
    QString repeatEntry(QByteArray &data);
    int upTo(int bound) { return int(random.bounded(quint32(bound) + 1)); }
    template <typename T, int N>
    const T &pick(const T (&choices)[N]) { return choices[upTo(N - 1)]; }

    QVector<SeedFile> seeds;
    QRandomGenerator random;
};

#endif // INIMUTATIONS_H
