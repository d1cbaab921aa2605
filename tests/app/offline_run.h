#pragma once

// A run of the real program from which nothing leaves the machine: translation
// and analytics are refused at once, and the API server is the loopback fake
// with no newer version and an empty catalogue, so the catalogue under the
// player loads instead of raising its network-error dialog over the film.
#include "app/app_run_env.h"
#include "support/fake_api_server.h"

#include <QJsonArray>
#include <QJsonObject>

inline bool serveEmptyCatalogue(FakeApiServer &api, RunEnv &run)
{
    for (const char *name : {"VESK_TRANSLATE_HOST", "VESK_ANALYTICS_HOST"})
        run.env.insert(QString::fromLatin1(name), QStringLiteral("http://127.0.0.1:1/"));
    if (!api.start())
        return false;
    api.on("GET", "/api/config/setting", [](const FakeRequest &) {
        return FakeReply::envelope(QJsonObject{{"vc", 1}, {"fu", false}, {"um", "update"}});
    });
    api.on("GET", "/api/cinema/post/GetRecent", [](const FakeRequest &) {
        return FakeReply::envelope(QJsonObject{{"m", QJsonArray{}}, {"s", QJsonArray{}}, {"u", QJsonArray{}},
                                               {"t", QJsonArray{}}, {"d", QJsonArray{}}});
    });
    run.env.insert(QStringLiteral("VESK_API_HOST"), api.baseUrl());
    return true;
}
