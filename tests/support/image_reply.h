#pragma once

// An image host's answer for the fake servers: a PNG of one colour.
#include "support/fake_api_server.h"

#include <QBuffer>
#include <QImage>

inline FakeReply pngReply(QRgb colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    FakeReply reply;
    QBuffer buffer(&reply.body);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    reply.contentType = "image/png";
    return reply;
}
