#pragma once

#include "data/service/translate/translator.h"

#include <QObject>

#include <memory>

class JsonFileHelper;

// The translation client of the "test" environment: it asks no service. Each
// word of a text is looked up in the canned table
// "assets/json/mock/translate/translations.json" ({"words": {english: persian}})
// and kept as it is when the table has none; the answer comes a second later,
// like a slow service, and is marked canned.
class TranslatorMock : public QObject, public Translator
{
public:
    static constexpr int kDelayMs = 1000;
    static inline const QString kAsset = QStringLiteral("assets/json/mock/translate/translations.json");

    explicit TranslatorMock(std::shared_ptr<const JsonFileHelper> files, QObject *parent = nullptr);

    QFuture<Result<Translation>> translate(const QString &text, const QString &from, const QString &to) override;

private:
    std::shared_ptr<const JsonFileHelper> _files;
};
