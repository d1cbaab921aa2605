// Parse time of SubRip files of 2k, 20k and 50k cues (UTF-8 and UTF-16), from
// the file's bytes to the subtitle as a file is parsed, against decoding the
// same bytes and splitting the text into blocks as the peer. The decoding
// alone is shown too.
#include "core/util/subtitle_parser.h"
#include "support/median.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringEncoder>

#include <cstdio>
#include <vector>

// Cue i starts at i * 2000 ms and lasts 1800 ms, so cues come in order and never overlap. For i =
// 49999 the start is 99,998,000 ms, written 27:46:38,000, well within an int. The blank line after
// each cue is what the split measurement cuts at.
static QString makeSrt(int cues)
{
    QString out;
    out.reserve(cues * 64);
    for (int i = 0; i < cues; ++i) {
        const int start = i * 2000, end = start + 1800;
        auto t = [](int ms) {
            return QStringLiteral("%1:%2:%3,%4")
                .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
                .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms % 1000, 3, 10, QLatin1Char('0'));
        };
        out += QString::number(i + 1) + u'\n' + t(start) + QStringLiteral(" --> ") + t(end) + u'\n'
               + QStringLiteral("Line <i>number</i> %1 of the film\n\n").arg(i);
    }
    return out;
}

// Results must leave `f` through its captures, as its return value is dropped. With 7 runs the
// median is the fourth smallest time, so a slow first run does not move the figure.
template<typename F>
static double medianMs(F &&f, int runs = 7)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return bench::median(std::move(times));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%-8s %-7s %10s %10s %10s %8s\n", "cues", "coding", "decode ms", "parse ms", "split ms",
                "ratio");
    for (int cues : {2000, 20000, 50000}) {
        const QString text = makeSrt(cues);
        const QByteArray utf8 = text.toUtf8();
        // The UTF-16 bytes begin with a byte order mark, while toUtf8() writes none.
        QStringEncoder enc(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        const QByteArray utf16 = enc.encode(text);
        for (const auto &[name, bytes] : {std::pair{"UTF-8", utf8}, std::pair{"UTF-16", utf16}}) {
            qsizetype decoded = 0;
            const double decode = medianMs([&] { decoded = SubtitleParser::parseBytes(bytes)->size(); });
            qsizetype found = 0;
            const double parse = medianMs([&] { found = SubtitleParser::parseData(bytes).sentences.size(); });
            qsizetype blocks = 0;
            // Decodes again inside the timing, so the split figure, like the parse one, starts
            // from the bytes and the ratio compares whole paths.
            const double split = medianMs([&] {
                blocks = SubtitleParser::parseBytes(bytes)->split(QStringLiteral("\n\n")).size();
            });
            // The last run's count is checked, so a parse that is fast because it drops cues shows
            // up beside its time.
            if (found != cues)
                std::printf("  parsed %lld of %d cues!\n", static_cast<long long>(found), cues);
            if (decoded < text.size())
                std::printf("  decoded %lld of %lld characters!\n", static_cast<long long>(decoded),
                            static_cast<long long>(text.size()));
            std::printf("%-8d %-7s %10.2f %10.2f %10.2f %8.2f\n", cues, name, decode, parse, split,
                        parse / split);
        }
    }
    std::printf("goal: 50000 cues under 100 ms\n");
    return 0;
}
