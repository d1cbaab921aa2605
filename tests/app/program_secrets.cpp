// The program keeps its secrets in the Secret Service of the test session, which every run of it
// shares. Each test of the real program starts and ends with none of them, so a login an earlier
// run stored never greets the next (these tests run one at a time).

#include "support/future_wait.h"

#include "data/shared_preference/secure_credential_store.h"
#include "data/shared_preference/secure_storage_helper.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

void clearProgramSecrets()
{
    SecureCredentialStore store; // the program's own service
    for (const QString &key : {SecureStorageHelper::kJwt, SecureStorageHelper::kRefreshToken,
                               SecureStorageHelper::kUserId, SecureStorageHelper::kTtsVoice,
                               SecureStorageHelper::kNativeLanguage, SecureStorageHelper::kLearnLanguage}) {
        const QFuture<void> removed = store.remove(key);
        if (!waitFor(removed, 20000))
            std::fprintf(stderr, "the secure store did not remove %s\n", qPrintable(key));
    }
}

class ProgramSecrets : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { clearProgramSecrets(); }
    void OnTestEnd(const ::testing::TestInfo &) override { clearProgramSecrets(); }
};

[[maybe_unused]] const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramSecrets);
    return true;
}();

} // namespace
