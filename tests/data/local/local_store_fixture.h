/*
 * Gives the local data tests a real store in a temporary directory, a way to wait for futures and
 * a recorder of snack bars. SetUp() starts the database, then open() opens the boxes and puts a
 * service over each. Tests write through these, call reopen() and read back what the files hold.
 * Every reopen replaces boxes and services, so pointers copied earlier still refer to closed
 * boxes.
 */
#pragma once

#include "core/util/snack_bar_helper.h"
#include "data/datasource/local/entries_db_service.h"
#include "data/datasource/local/leitner_word_db_service.h"
#include "data/datasource/local/local_database.h"
#include "data/datasource/local/saved_word_category_db_service.h"
#include "store/test_file_ops.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>

#include <gtest/gtest.h>

// Runs the event loop in slices of up to 20 ms instead of blocking, because work queued to this
// thread could otherwise never finish the future.
template<typename T>
T awaitFuture(QFuture<T> f, int timeoutMs = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!f.isFinished() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(f.isFinished()) << "timed out";
    // For a void future, waitForFinished() also rethrows a stored exception, which lets tests
    // expect a throw from a failed write.
    if constexpr (std::is_void_v<T>)
        f.waitForFinished();
    else {
        EXPECT_GT(f.resultCount(), 0) << "finished without a result";
        // A future can finish without a result, for instance when cancelled. result() would then
        // have nothing to return, so a default T stands in after the recorded failure.
        return f.resultCount() > 0 ? f.result() : T();
    }
}

// Captures the snack bars the code under test shows.
class SnackBarRecorder : public QObject, public ScaffoldMessenger
{
public:
    SnackBarRecorder()
    {
        SnackBarHelper::setTextLookup([](const char *key) { return QString::fromUtf8(key); });
        SnackBarHelper::setMessenger(this, this);
    }
    // The helper is reached through static calls and outlives the recorder, so it must not keep a
    // pointer to it.
    ~SnackBarRecorder() override { SnackBarHelper::clearMessenger(this); }
    void showSnackBar(const SnackBarRequest &request) override { shown.append(request); }
    QList<SnackBarRequest> shown;
};

// A store of its own in a temporary directory, with the four boxes opened as the application opens them.
class LocalStoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        kesto = std::make_unique<KestoImpl>();
        awaitFuture(LocalDatabase::getDatabase(dir.path(), *kesto));
        open();
    }
    void TearDown() override { awaitFuture(kesto->close()); }

    void open()
    {
        entriesBox = awaitFuture(LocalDatabase::getLiteDatabaseEntries(settings, *kesto));
        leitnerBox = awaitFuture(LocalDatabase::getLiteDatabaseLeitnerWord(settings, *kesto));
        categoryBox = awaitFuture(LocalDatabase::getLiteDatabaseSavedWordCategory(settings, *kesto));
        entries = std::make_shared<EntriesDbServiceImpl>(entriesBox);
        leitner = std::make_shared<LeitnerWordDbServiceImpl>(leitnerBox);
        categories = std::make_shared<SavedWordCategoryDbServiceImpl>(categoryBox);
    }
    // Closes the boxes and opens them again from their files.
    void reopen()
    {
        entries.reset();
        leitner.reset();
        categories.reset();
        awaitFuture(entriesBox->close());
        awaitFuture(leitnerBox->close());
        awaitFuture(categoryBox->close());
        open();
    }

    // Opens the boxes again on file operations that refuse every write to a box file
    // while `diskFull` is set, as a full disk does.
    void reopenOnFaultyDisk()
    {
        auto ops = std::make_shared<TestFileOps>();
        // Returns an errno value, with 0 letting the operation through. The flag is read on each
        // call, so a test can switch the fault on and off while boxes are open.
        ops->fault = [full = diskFull](const QString &op, const QString &path) {
            return *full && op == QLatin1String("pwrite") && path.endsWith(QLatin1String(".kesto")) ? ENOSPC : 0;
        };
        // Must come before reopen(), so that the boxes opened there use these file operations. The
        // directory is the same, so earlier data is kept. A later plain reopen() does not undo
        // this.
        kesto->init(dir.path(), std::make_shared<BackendManager>(ops));
        reopen();
    }

    // Declared first and so destroyed last: the directory is removed after the services, boxes and
    // store are gone.
    QTemporaryDir dir;
    std::shared_ptr<std::atomic<bool>> diskFull = std::make_shared<std::atomic<bool>>(false);
    LocalDbSettings settings = LocalDbSettings::defaults();
    std::unique_ptr<KestoImpl> kesto;
    std::shared_ptr<Box<DictionaryEntry>> entriesBox;
    std::shared_ptr<Box<LeitnerWord>> leitnerBox;
    std::shared_ptr<Box<SavedWordCategory>> categoryBox;
    std::shared_ptr<EntriesDbServiceImpl> entries;
    std::shared_ptr<LeitnerWordDbServiceImpl> leitner;
    std::shared_ptr<SavedWordCategoryDbServiceImpl> categories;
};
