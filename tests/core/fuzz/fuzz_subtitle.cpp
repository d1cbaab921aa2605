// libFuzzer target over the subtitle reader: file bytes in any encoding (with
// or without a byte-order mark) to sentences.
#include "core/util/subtitle_parser.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const VeskSubtitle subtitle = SubtitleParser::parseData(bytes);
        (void)subtitle.toJson().toJsonText();
    } catch (const std::exception &) {
        // A file that cannot be read is refused with an error: that is fine.
    }
    return 0;
}
