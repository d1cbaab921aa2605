#pragma once

#include <QVariant>

#include <optional>

// Ids handed over by QML or through a QVariant. QML numbers are doubles, so an
// id arrives as an int, a 64-bit integer or a double depending on its size;
// each is taken at its full width, never cut to 32 bits.
namespace variant_id {

// The whole number the value holds exactly: an integer of any width, or a
// double that is a whole number within 2^53 (beyond that a double no longer
// tells neighbouring ids apart). None for null, texts, booleans and fractions.
std::optional<qint64> toId(const QVariant &value);

// An id that names a box record (the dictionary's entries, the categories and
// the Leitner words are stored under their ids): 0 to 0xFFFFFFFF.
std::optional<qint64> toBoxKey(const QVariant &value);

} // namespace variant_id
