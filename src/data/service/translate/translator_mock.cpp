/*
 * Answers translations from a local JSON table after a fixed delay. translate() reads the table
 * through the file helper, swaps the words it knows, and lets a timer finish the promise. The
 * language arguments are ignored, and a failure waits out the same delay before it arrives as a
 * failed result.
 */
#include "data/service/translate/translator_mock.h"

#include "core/util/json_file_helper.h"
#include "core/util/log.h"
#include "data/service/http/future_support.h"

#include <QRegularExpression>
#include <QTimer>

TranslatorMock::TranslatorMock(std::shared_ptr<const JsonFileHelper> files, QObject *parent)
    : QObject(parent), _files(std::move(files))
{
}

QFuture<Result<Translation>> TranslatorMock::translate(const QString &text, const QString &, const QString &)
{
    auto promise = vesk_future::startedPromise<Result<Translation>>();
    QFuture<Result<Translation>> future = promise->future();
    // Taking the QFuture itself makes the continuation run after a failed read too; read.result()
    // then rethrows inside the try block.
    _files->readFromFile(kAsset).then(this, [this, promise, text](QFuture<JsonValue> read) {
        Result<Translation> result;
        try {
            const JsonValue table = read.result()[QStringLiteral("words")];
            // Words are runs of letters (with an apostrophe inside); the rest stays as it stands.
            static const QRegularExpression word(QStringLiteral("[\\p{L}]+(?:'[\\p{L}]+)*"));
            QString translated;
            qsizetype last = 0;
            // With only "hi" in the table, as "X", the text "Hi, Bob!" becomes "X, Bob!": lookups
            // use lower case, while unknown words keep theirs.
            for (auto it = word.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                translated += text.mid(last, m.capturedStart() - last);
                const JsonValue *known = table.find(m.captured().toLower());
                translated += known && known->isString() ? known->toString() : m.captured();
                last = m.capturedEnd();
            }
            // Adds what follows the last word, or the whole text when no word matched.
            translated += text.mid(last);
            result = Result<Translation>::succeeded(Translation{text, translated.trimmed(), true});
            Log::i(QStringLiteral("translation answered from the canned table: ") + text.trimmed());
        } catch (const std::exception &error) {
            result = Result<Translation>::caught(QString::fromUtf8(error.what()));
        }
        QTimer::singleShot(kDelayMs, this, [promise, result] {
            promise->addResult(result);
            promise->finish();
        });
    });
    return future;
}
