/*
 * Holds a link's code with an optional id, video and image. The fields keep absence apart from an
 * empty value, while the text accessors used by the properties merge the two.
 */
#pragma once

#include "core/util/json/json_value.h"

#include <QObject>
#include <QString>

#include <optional>

// The payload of a deep link of the application's URL scheme.
class VeskLinkModel
{
    Q_GADGET
    Q_PROPERTY(QString code MEMBER code)
    Q_PROPERTY(QVariant id READ idValue)
    Q_PROPERTY(QString video READ videoValue)
    Q_PROPERTY(QString image READ imageValue)

public:
    QString code;
    std::optional<qint64> id;
    std::optional<QString> video;
    std::optional<QString> image;

    VeskLinkModel() = default;
    // Not explicit, so a QString converts to a link with only its code set.
    VeskLinkModel(QString code, std::optional<qint64> id = std::nullopt, std::optional<QString> video = std::nullopt,
                  std::optional<QString> image = std::nullopt)
        : code(std::move(code)), id(id), video(std::move(video)), image(std::move(image)) {}

    bool operator==(const VeskLinkModel &o) const
    {
        // An absent video and an empty one are unequal here, though videoValue() gives the empty
        // text for both.
        return code == o.code && id == o.id && video == o.video && image == o.image;
    }
    bool operator!=(const VeskLinkModel &o) const { return !(*this == o); }

    static VeskLinkModel fromJson(const JsonValue &json);
    JsonValue toJson() const;
    QString toString() const;

    // An absent id gives an invalid QVariant, so it can be told from id 0.
    QVariant idValue() const { return id ? QVariant(*id) : QVariant(); }
    QString videoValue() const { return video.value_or(QString()); }
    QString imageValue() const { return image.value_or(QString()); }
};
