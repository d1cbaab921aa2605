#pragma once

#include <QException>
#include <QString>
#include <exception>

// The message of a captured error, also when a worker thread wrapped it in
// QUnhandledException.
inline QString errorText(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const QUnhandledException &wrapped) {
        if (wrapped.exception())
            return errorText(wrapped.exception());
        return QStringLiteral("unknown error");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    return {};
}
