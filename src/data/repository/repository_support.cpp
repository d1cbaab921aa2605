#include "data/repository/repository_support.h"

#include "core/util/snack_bar_helper.h"

#include <QDebug>

namespace repository_support {

void logError(const QString &message)
{
    qDebug().noquote() << QStringLiteral("\033[31m  ") + message + QStringLiteral(" \033[0m");
}

void logInfo(const QString &message)
{
    qDebug().noquote() << QStringLiteral("\033[34m  ") + message + QStringLiteral(" \033[0m");
}

void logSuccess(const QString &message)
{
    qDebug().noquote() << QStringLiteral("\033[32m  ") + message + QStringLiteral(" \033[0m");
}

void showErrorSnackbarOf(const char *stringKey)
{
    SnackBarHelper::showErrorSnackbar(SnackBarHelper::text(stringKey));
}

bool isHttpError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString describe(std::exception_ptr error, bool httpMessageOnly)
{
    try {
        std::rethrow_exception(error);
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
    case OnError::LogAndErrorSnackbar:
        logError(describe(error));
        showErrorSnackbarOf("error");
        break;
    }
}

} // namespace repository_support
