/*
 * Turns a caught error into a log line and, if the mode asks for it, a snack bar. report is the
 * entry point: it uses isHttpError to choose the text to show and describe to get the text to log,
 * and both find the type by rethrowing.
 */
#include "data/repository/repository_support.h"

#include "core/util/error_text.h"
#include "core/util/log.h"
#include "core/util/snack_bar_helper.h"

#include <QException>

namespace repository_support {

void logError(const QString &message)
{
    Log::e(message);
}

void logInfo(const QString &message)
{
    Log::i(message);
}

void logSuccess(const QString &message)
{
    Log::s(message);
}

void showErrorSnackbarOf(const char *stringKey)
{
    SnackBarHelper::showErrorSnackbar(SnackBarHelper::text(stringKey));
}


bool isHttpError(std::exception_ptr error)
{
    try {
        // An exception_ptr reveals its type only to a catch clause, so the error is thrown again;
        // it must not be null.
        std::rethrow_exception(unwrappedError(error));
    } catch (const HttpError &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString describe(std::exception_ptr error, bool httpMessageOnly)
{
    try {
        std::rethrow_exception(unwrappedError(error));
    } catch (const HttpError &http) {
        return httpMessageOnly ? http.message() : http.toString();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void report(std::exception_ptr error, OnError mode)
{
    // An HTTP error under LogAndErrorSnackbar still shows the plain "error" text, as that mode
    // does not look at this flag.
    const bool http = isHttpError(error);
    switch (mode) {
    case OnError::Standard:
        logError(describe(error));
        showErrorSnackbarOf(http ? "error_message_network_error" : "error");
        break;
    case OnError::LogOnly:
        logError(describe(error));
        break;
    case OnError::LogMessageOnly:
        logError(describe(error, true));
        break;
    case OnError::StandardHttpMessage:
        logError(describe(error, true));
        showErrorSnackbarOf(http ? "error_message_network_error" : "error");
        break;
    case OnError::LogAndErrorSnackbar:
        logError(describe(error));
        showErrorSnackbarOf("error");
        break;
    }
}

} // namespace repository_support
