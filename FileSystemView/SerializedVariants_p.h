// SPDX-License-Identifier: BSD-3-Clause
#ifndef SERIALIZEDVARIANTS_P_H
#define SERIALIZEDVARIANTS_P_H

#include <QByteArray>

// QSettings decodes an INI value (or list element) that reads "@Variant(...)" or "@DateTime(...)"
// with QDataStream, which under Qt 5 reserves whatever element count the bytes claim and so
// aborts the process on a corrupt one. The panel never writes such a value; a file that holds
// one has it left out of what QSettings gets to read.
namespace SerializedVariants {

// Whether the INI value bytes [from, to) of data, unescaped as QSettings unescapes them, could
// be or hold an element that QSettings deserializes with QDataStream.
bool mayHold(const QByteArray &data, int from, int to);

// data without every key line whose value mayHold() such an element; data itself when none does.
QByteArray without(const QByteArray &data);

} // namespace SerializedVariants

#endif // SERIALIZEDVARIANTS_P_H
