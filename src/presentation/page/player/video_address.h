#pragma once

#include <QString>

#include <optional>

// The film address a catalogue link hands to the player comes from outside
// (the movie-source server, a deep link from any web page): it is played only
// as a network stream.
namespace VideoAddress {

// The address as libmpv gets it when it is http or https with a host; none for
// a path, a file: or drive-letter address, or any other scheme (among them the
// player library's own, such as edl:, fd: or memory:).
std::optional<QString> networkAddress(const QString &text);

} // namespace VideoAddress
