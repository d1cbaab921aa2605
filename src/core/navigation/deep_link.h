#pragma once

#include "core/models/vesk_link_model.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Links of the application's URL scheme: "vesklink://code", an optional "/",
// "?", the code, an optional "/". The code is the Base32 form (letters in any
// case, padding optional) of the link record's JSON, one byte per character.

// The code of the first link in the text (possibly empty), or none.
std::optional<QString> getTokenFromLink(const QString &link);

// The link record the code stands for, or none when it does not decode.
std::optional<VeskLinkModel> getVeskLinkFromEncodedUrl(const QString &code);

namespace DeepLink {

// RFC 4648 Base32 of upper-case text, padding added when missing; none for a
// character outside the alphabet or a length no encoding has.
std::optional<QByteArray> decodeBase32(const QString &text);

// What a link may hand the player. A link comes from any web page, and the
// player's media library opens local files and inline data as readily as web
// addresses, so its video is kept only as an absolute https address with a
// host, and its image only as a path on the image host. `reason` says why a
// value was dropped.
bool isPlayableLinkVideo(const QString &video, QString *reason = nullptr);
bool isImageHostPath(const QString &image, QString *reason = nullptr);

} // namespace DeepLink
