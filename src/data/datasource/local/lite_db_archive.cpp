/*
 * Reads the first file of a zip held in memory, using libzip, and throws LiteDbArchiveError at the
 * first step that fails. The bytes become a source, the source an archive, and the first entry is
 * checked for size, decrypted and read whole. Nothing is returned unless the read status, the
 * close and the byte count all agree.
 */
#include "data/datasource/local/lite_db_archive.h"

#include <zip.h>

#include <memory>
#include <string>

namespace {

// Lets unique_ptr release the archive on every throw after the opening; zip_discard closes it
// without writing changes.
struct ZipCloser
{
    void operator()(zip_t *z) const { zip_discard(z); }
};

std::string zipMessage(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string msg = zip_error_strerror(&e);
    zip_error_fini(&e);
    return msg;
}

} // namespace

LiteDbArchive LiteDbArchive::read(const QByteArray &zipBytes, const QByteArray &password)
{
    zip_error_t error;
    zip_error_init(&error);
    // The source only borrows the bytes; they outlive the archive below.
    zip_source_t *src = zip_source_buffer_create(zipBytes.constData(), zip_uint64_t(zipBytes.size()), 0, &error);
    if (!src) {
        // Copied before zip_error_fini, which frees the text the error object owns.
        std::string msg = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw LiteDbArchiveError("cannot read the dictionary archive: " + msg);
    }
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip) {
        // A failed open leaves the source with the caller. After a successful one the archive owns
        // it and releases it itself.
        zip_source_free(src);
        std::string msg = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw LiteDbArchiveError("cannot open the dictionary archive: " + msg);
    }
    zip_error_fini(&error);

    LiteDbArchive out;
    out.fileCount = zip_get_num_entries(zip.get(), 0);
    if (out.fileCount <= 0)
        throw LiteDbArchiveError("the dictionary archive holds no file");

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), 0, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw LiteDbArchiveError("cannot read the dictionary archive's first file");
    // The limit is 1 GiB, 1073741824 bytes, tested before the buffer is allocated; a file of just
    // that size passes.
    if (st.size > zip_uint64_t(1) << 30)
        throw LiteDbArchiveError("the dictionary archive's first file is too large");

    zip_file_t *file = zip_fopen_index_encrypted(zip.get(), 0, 0, password.constData());
    if (!file)
        throw LiteDbArchiveError("cannot open the dictionary file: "
                                 + zipMessage(zip_error_code_zip(zip_get_error(zip.get()))));
    out.firstFile.resize(qsizetype(st.size));
    zip_int64_t done = 0;
    // zip_fread may return fewer bytes than asked, so it is repeated until the stated size is
    // reached. An error or an early end leaves the loop and is told apart below.
    while (done < zip_int64_t(st.size)) {
        zip_int64_t n = zip_fread(file, out.firstFile.data() + done, st.size - zip_uint64_t(done));
        if (n <= 0)
            break;
        done += n;
    }
    // A wrong traditional password now and then passes the first check and only
    // shows as a checksum error here: both mean the file cannot be read.
    std::string readError = zip_file_strerror(file);
    int readCode = zip_error_code_zip(zip_file_get_error(file));
    int closeCode = zip_fclose(file);
    if (readCode != ZIP_ER_OK)
        throw LiteDbArchiveError("cannot read the dictionary file: " + readError);
    if (closeCode != 0)
        throw LiteDbArchiveError("cannot read the dictionary file: " + zipMessage(closeCode));
    if (done != zip_int64_t(st.size))
        throw LiteDbArchiveError("the dictionary file is truncated");
    return out;
}
