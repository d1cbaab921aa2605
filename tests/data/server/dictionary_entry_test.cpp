// The dictionary repository's server entry, against the loopback server.
#include "server_stack.h"

#include "data/repository/dictionary_repository_impl.h"
#include "data/service/api_services_impl.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace server_test;

namespace {

TEST(DictionaryRepositoryServerEntry, AnswersPassUnchangedAndFailuresBecome601)
{
    SnackBarRecorder snacks;
    ServerStack stack;
    auto remote = std::make_shared<DictionaryRemoteDataSourceImpl>(std::make_shared<DictionaryServiceImpl>(stack.mainClient));
    DictionaryRepositoryImpl repo(remote, nullptr, LocalDbSettings::defaults());

    struct Case
    {
        const char *name;
        FakeReply reply;
        bool success;
        std::optional<int> code;
        QString message;
        QStringList snackBars;
    };
    const Case cases[] = {
        // The envelope carries no code, and the repository adds none.
        {"entry", FakeReply::envelope(QJsonObject{{"i", 12}, {"t", "run"}}), true, std::nullopt, {}, {}},
        // A failed envelope is the server's own answer: returned as it came, no snack bar.
        {"failed envelope", FakeReply::envelope(QJsonValue(), false, QStringLiteral("not found")), false, std::nullopt,
         QStringLiteral("not found"), {}},
        {"HTTP error", FakeReply::withStatus(500), false, 601, {}, {"error_message_network_error"}},
        {"not JSON", FakeReply::text("<html>"), false, 601, {}, {"error"}},
    };
    for (const auto &c : cases) {
        snacks.errors.clear();
        stack.server.on("GET", "/api/dictionary/entry", [reply = c.reply](const FakeRequest &) { return reply; });
        const Result<DictionaryEntry> r = await(repo.getEntry(12));
        EXPECT_EQ(r.isSuccess, c.success) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
        if (!c.message.isEmpty())
            EXPECT_EQ(r.message.value_or(QString()), c.message) << c.name;
        EXPECT_EQ(snacks.errors, c.snackBars) << c.name;
        if (c.success) {
            ASSERT_TRUE(r.value.has_value()) << c.name;
            EXPECT_EQ(r.value->text, QStringLiteral("run"));
        }
    }
    EXPECT_EQ(stack.server.requestsTo("/api/dictionary/entry").last().query.queryItemValue("id"), QStringLiteral("12"));
}

} // namespace
