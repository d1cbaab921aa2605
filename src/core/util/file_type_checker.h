#pragma once

#include <QString>

// File kinds by name, through the platform's MIME lookup by extension. An
// unknown name gets the lookup's default type, which counts as no type.
QString mimeTypeOf(const QString &fileName);
bool isVideoOrAudio(const QString &fileName);
bool isSubtitle(const QString &fileName);
